#include "ui/filetools/FrmFileEncrypt.h"

#include "core/batch/PageFile.h"
#include "core/settings/Settings.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"

FrmFileEncrypt::FrmFileEncrypt(QWidget* owner)
    : FileToolDialog(owner, {.textId = 600,
                             .ownWindow = true,
                             .run =
                                 [](const std::u16string& source, const std::u16string& destination,
                                    bool ocr, const ProgressCallback& progress) {
                                     EncodePageFile(source, destination,
                                                    BatchOptionsOf(AppSettings(), ocr), progress);
                                 },
                             .completion =
                                 [](const std::u16string& source) {
                                     // The English text starts on a line of its own.
                                     return QtText::ToQ(source) +
                                            QtText::ToEdit(QtText::FromQ(WindowLook::Text(610)));
                                 },
                             .leftPlain = AddressesLeftPlain,
                             .leftPlainText = 613}) {
    setObjectName(QStringLiteral("FrmFileEncrypt"));
}
