#include "ui/filetools/FrmRemoveMailtoLink.h"

#include "core/batch/MailtoRemoval.h"
#include "core/settings/Settings.h"
#include "ui/common/WindowLook.h"

FrmRemoveMailtoLink::FrmRemoveMailtoLink(QWidget* owner)
    : FileToolDialog(owner,
                     {.textId = 800,
                      .ownWindow = false,
                      .run =
                          [](const std::u16string& source, const std::u16string& destination,
                             bool ocr, const ProgressCallback& progress) {
                              RemoveMailtoLinksInFile(source, destination,
                                                      BatchOptionsOf(AppSettings(), ocr), progress);
                          },
                      .completion = [](const std::u16string&) { return WindowLook::Text(810); }}) {
    setObjectName(QStringLiteral("FrmRemoveMailtoLink"));
}
