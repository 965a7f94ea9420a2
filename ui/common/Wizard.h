#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The frame of the program's wizards: numbered pages stacked in one place,
// one visible at a time, with Back (Cmd[0]), Next (Cmd[1], the default
// button) and Cancel (Cmd[2]) along the bottom. A wizard adds its pages in
// order and answers Next, Back and the closing question; every way of
// closing (Cancel, Escape, the close box, Close) goes through QueryClose.
class Wizard : public QDialog {
    Q_OBJECT

public:
    // clientWidth and clientHeight: the least size of the window's client area in pixels.
    Wizard(QWidget* owner, const QString& caption, int clientWidth, int clientHeight);

    int CurrentPage() const { return currentPage_; }

    // True while work runs between HoldButtons and its end.
    bool Busy() const { return busy_ > 0; }

    // Closes the window when QueryClose allows it; false when it stays open.
    // During a wait (RunWaiting) the close is carried out when the wait ends.
    bool RequestClose();

    std::vector<QWidget*> PicFrame;
    std::array<QPushButton*, 3> Cmd{};

protected:
    // Adds the next page: its bold title and its prompt (empty: none) on top.
    // The page's controls go into the returned layout, under the prompt.
    QVBoxLayout* AddPage(const QString& title, const QString& prompt);
    // The title and prompt labels of a page.
    QLabel* PageTitle(int page) const { return titles_[page]; }
    QLabel* PagePrompt(int page) const { return prompts_[page]; }
    // Gives a page the background of a text box, white in a light theme
    // (the welcome pages).
    void SetWhitePage(int page);

    // Makes page the visible one and CurrentPage, and gives the focus to
    // its first box (Next on a page without one). Staying on a page is
    // simply not calling it.
    void ShowPage(int page);
    // The page only shows a result: the focus goes to Next when it is shown,
    // so Enter finishes instead of editing the result.
    void FocusOnButtons(int page);

    // Runs work with Back, Next and Cancel disabled and restores their states
    // afterwards, also when work throws (the exception then goes on to the
    // caller). No events are processed in between, so no click or close can
    // run in the middle of the work: what must show is repainted with
    // Repaint. statusPage is shown and painted before work starts.
    void RunWork(int statusPage, const std::function<void()>& work);
    // Paints a widget (a status label, a page) now, without processing events.
    static void Repaint(QWidget* widget);

    // Runs a call that processes events while it waits (a preview opened in
    // the browser). A close asked for in the meantime is carried out when
    // the call has returned, so the window is never destroyed under it.
    void RunWaiting(const std::function<void()>& call);

    virtual void NextClick() = 0;
    virtual void BackClick() = 0;
    // The closing rules: asked before the window closes; false keeps it open.
    virtual bool QueryClose() = 0;

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CancelClick();
    void FocusPage(int page);
    bool MayClose();

    QStackedWidget* pages_;
    std::vector<QLabel*> titles_;
    std::vector<QLabel*> prompts_;
    std::set<int> buttonPages_;
    int currentPage_ = 0;
    int busy_ = 0;
    int waiting_ = 0;
    bool closePending_ = false;
    bool closing_ = false;
};
