#pragma once

#include "ui/filetools/FileToolDialog.h"

// Takes the mail links out of an HTML page, into a new file or over itself.
class FrmRemoveMailtoLink : public FileToolDialog {
    Q_OBJECT

public:
    explicit FrmRemoveMailtoLink(QWidget* owner = nullptr);
};
