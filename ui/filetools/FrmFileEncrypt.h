#pragma once

#include "ui/filetools/FileToolDialog.h"

// Encodes a whole HTML page into a new file or over itself.
class FrmFileEncrypt : public FileToolDialog {
    Q_OBJECT

public:
    explicit FrmFileEncrypt(QWidget* owner = nullptr);
};
