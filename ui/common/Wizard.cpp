#include "ui/common/Wizard.h"

#include "ui/common/WindowLook.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using WindowLook::ArrayName;

namespace {

// Restores the enabled states of the buttons when it goes out of scope,
// however the scope is left.
class ButtonsHeld {
public:
    ButtonsHeld(const std::array<QPushButton*, 3>& buttons, int& busy)
        : buttons_(buttons), busy_(busy) {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            enabled_[i] = buttons_[i]->isEnabled();
            buttons_[i]->setEnabled(false);
        }
        ++busy_;
    }
    ~ButtonsHeld() {
        --busy_;
        for (size_t i = 0; i < buttons_.size(); ++i)
            buttons_[i]->setEnabled(enabled_[i]);
    }
    ButtonsHeld(const ButtonsHeld&) = delete;
    ButtonsHeld& operator=(const ButtonsHeld&) = delete;

private:
    const std::array<QPushButton*, 3>& buttons_;
    int& busy_;
    std::array<bool, 3> enabled_{};
};

class Counted {
public:
    explicit Counted(int& count) : count_(count) { ++count_; }
    ~Counted() { --count_; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int& count_;
};

bool IsInputBox(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget))
        return !box->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) != nullptr;
}

} // namespace

Wizard::Wizard(QWidget* owner, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      pages_(new QStackedWidget) {
    setWindowTitle(caption);
    setMinimumSize(clientWidth, clientHeight);
    const QStringList captions = {WindowLook::Text(990), WindowLook::Text(991),
                                  WindowLook::Text(81)};
    for (int i = 0; i < 3; ++i) {
        Cmd[i] = new QPushButton(captions[i]);
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
    }
    Cmd[0]->setEnabled(false);
    Cmd[1]->setDefault(true);
    connect(Cmd[0], &QPushButton::clicked, this, [this] { BackClick(); });
    connect(Cmd[1], &QPushButton::clicked, this, [this] { NextClick(); });
    connect(Cmd[2], &QPushButton::clicked, this, &Wizard::CancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    WindowLook::EndWithButtons(layout, {Cmd[0], Cmd[1], Cmd[2]});
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QVBoxLayout* Wizard::AddPage(const QString& title, const QString& prompt) {
    const int page = int(PicFrame.size());
    auto* frame = new QWidget;
    frame->setObjectName(ArrayName("PicFrame", page));
    auto* titleLabel = new QLabel(title);
    QFont bold = titleLabel->font();
    bold.setPointSizeF(11.25);
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* promptLabel = new QLabel(prompt);
    promptLabel->setWordWrap(true);
    promptLabel->setVisible(!prompt.isEmpty());
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(titleLabel);
    layout->addWidget(promptLabel);
    PicFrame.push_back(frame);
    titles_.push_back(titleLabel);
    prompts_.push_back(promptLabel);
    pages_->addWidget(frame);
    return layout;
}

void Wizard::SetWhitePage(int page) {
    // The colours of a text box: white with black text in a light theme,
    // and legible in a dark one.
    QWidget* frame = PicFrame[page];
    QPalette palette = frame->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::WindowText, palette.color(group, QPalette::Text));
    }
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
}

void Wizard::ShowPage(int page) {
    currentPage_ = page;
    pages_->setCurrentIndex(page);
    FocusPage(page);
}

void Wizard::FocusOnButtons(int page) {
    buttonPages_.insert(page);
}

// What a user types goes into the page's first box; Enter there (not in a
// multi-line box) is Next. A page without one, or one only showing a
// result, gives the focus to Next itself.
void Wizard::FocusPage(int page) {
    QWidget* first = nullptr;
    if (!buttonPages_.contains(page))
        for (QWidget* widget = PicFrame[page]->nextInFocusChain(); widget != PicFrame[page];
             widget = widget->nextInFocusChain()) {
            if (!PicFrame[page]->isAncestorOf(widget) || !widget->isVisibleTo(PicFrame[page]) ||
                !widget->isEnabled())
                continue;
            if (IsInputBox(widget)) {
                first = widget;
                break;
            }
        }
    if (!first)
        first = Cmd[1]->isEnabled() ? Cmd[1] : nullptr;
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void Wizard::RunWork(int statusPage, const std::function<void()>& work) {
    ButtonsHeld held(Cmd, busy_);
    ShowPage(statusPage);
    Repaint(this);
    work();
}

void Wizard::Repaint(QWidget* widget) {
    if (widget->isVisible())
        widget->repaint();
}

void Wizard::RunWaiting(const std::function<void()>& call) {
    {
        Counted waiting(waiting_);
        call();
    }
    if (waiting_ == 0 && closePending_) {
        closePending_ = false;
        RequestClose();
    }
}

bool Wizard::MayClose() {
    if (closing_)
        return true;
    if (Busy())
        return false;
    if (waiting_ > 0) {
        closePending_ = true;
        return false;
    }
    closing_ = QueryClose();
    return closing_;
}

bool Wizard::RequestClose() {
    if (!MayClose())
        return false;
    done(QDialog::Rejected);
    return true;
}

void Wizard::CancelClick() {
    RequestClose();
}

void Wizard::reject() {
    // Escape: only while Cancel may be pressed.
    if (Cmd[2]->isEnabled())
        RequestClose();
}

void Wizard::showEvent(QShowEvent* event) {
    closing_ = false;
    QDialog::showEvent(event);
}

void Wizard::closeEvent(QCloseEvent* event) {
    // The close box: the same rules as Cancel, but the close already under
    // way finishes the job.
    if (MayClose())
        event->accept();
    else
        event->ignore();
}
