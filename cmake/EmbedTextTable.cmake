# cmake -DINPUT=texts.tsv -DOUTPUT=TextTableData.cpp -P EmbedTextTable.cmake
# Wraps the data file in a raw string literal; the file must not hold the
# literal's closing delimiter.
file(READ ${INPUT} content)
string(FIND "${content}" ")VENTLETEXTS\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the text )VENTLETEXTS\" and cannot be embedded")
endif()
file(WRITE ${OUTPUT}.tmp
  "// Generated from resources/texts.tsv; do not edit.\n"
  "#include \"core/texts/TextTable.h\"\n\n"
  "std::string_view TextTable::Data() {\n"
  "    static constexpr char data[] = R\"VENTLETEXTS(${content})VENTLETEXTS\";\n"
  "    return {data, sizeof data - 1};\n"
  "}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
