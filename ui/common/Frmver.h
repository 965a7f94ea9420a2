#pragma once

#include <QDialog>
#include <array>
#include <string>

class LinkLabel;
class QLabel;
class QPushButton;

// The About box: product and version, the maker's notice, the running
// system, and links to the maker's home page and e-mail address. Modal.
class Frmver : public QDialog {
    Q_OBJECT

public:
    explicit Frmver(QWidget* owner = nullptr);

    // "Ventlecraft Pro", CR LF, "Version 3.04 (Build: 309)": the minor
    // number always has two digits.
    static std::u16string ProductLine(int major, int minor, int revision);

    QLabel* Image;
    std::array<QLabel*, 2> Lbl{};
    QLabel* LblOS;
    LinkLabel* LinkLabel1;
    LinkLabel* LinkLabel2;
    QPushButton* Cmd;

protected:
    void showEvent(QShowEvent* event) override;
};
