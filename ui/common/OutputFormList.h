#pragma once

class QComboBox;

// The output type list of the main window and the settings dialog: the
// forms 0 to 4 and the hidden-decoy forms 6 and 7, each at its own place.
namespace OutputFormList {

inline constexpr int Count = 7;

void Fill(QComboBox* list);
// The EncodeType of a place in the list.
int FormAt(int position);
// The place of a stored EncodeType; -1 when the list does not hold it.
int PositionOf(long form);
// The place of the form the settings hold for the main window; the default
// form's when the list does not hold it.
int StoredPosition();

} // namespace OutputFormList
