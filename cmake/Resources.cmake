# Compiles the text table (resources/texts.tsv) into VentleTexts: the data file
# is embedded as a string literal that core/texts/TextTable.cpp reads at first use.
set(VENTLE_TEXTS_SOURCE ${CMAKE_SOURCE_DIR}/resources/texts.tsv)
set(VENTLE_TEXTS_GENERATED ${CMAKE_BINARY_DIR}/generated/TextTableData.cpp)
add_custom_command(
  OUTPUT ${VENTLE_TEXTS_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${VENTLE_TEXTS_SOURCE} -DOUTPUT=${VENTLE_TEXTS_GENERATED}
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTextTable.cmake
  DEPENDS ${VENTLE_TEXTS_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/EmbedTextTable.cmake
  COMMENT "Embedding the text table")
target_sources(VentleTexts PRIVATE ${VENTLE_TEXTS_GENERATED})
