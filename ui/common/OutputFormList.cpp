#include "ui/common/OutputFormList.h"

#include "core/settings/Settings.h"
#include "core/settings/cIniControl.h"
#include "ui/common/WindowLook.h"

#include <QComboBox>
#include <array>

namespace {

// Each place's form and its text id.
constexpr std::array<std::pair<int, int>, OutputFormList::Count> Places = {
    {{0, 181}, {1, 182}, {2, 183}, {3, 184}, {4, 185}, {6, 186}, {7, 187}}};

} // namespace

namespace OutputFormList {

void Fill(QComboBox* list) {
    for (const auto& [form, text] : Places)
        list->addItem(WindowLook::Text(text));
}

int FormAt(int position) {
    return position >= 0 && position < int(Places.size()) ? Places[position].first : 2;
}

int PositionOf(long form) {
    for (std::size_t i = 0; i < Places.size(); ++i)
        if (Places[i].first == form)
            return int(i);
    return -1;
}

int StoredPosition() {
    const int stored = PositionOf(ReadSettingNumber(Keys::EncodeTypeMainWindow));
    return stored >= 0 ? stored
                       : PositionOf(*ParseIniNumber(DefaultOf(Keys::EncodeTypeMainWindow)));
}

} // namespace OutputFormList
