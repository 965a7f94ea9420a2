#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QThread;

// Runs the main window's long conversions on a worker thread, so the window
// goes on painting, and hands each result back on the window's thread. One
// conversion runs at a time, so results come back in the order asked; a
// request made meanwhile waits for it, and a later request replaces one that
// is still waiting.
class ConversionRunner : public QObject {
    Q_OBJECT

public:
    using Work = std::function<std::u16string()>;
    using Done = std::function<void(const std::u16string&)>;

    explicit ConversionRunner(QObject* parent = nullptr);
    // Waits for a conversion that is still running; its result is dropped.
    ~ConversionRunner() override;

    void Run(Work work, Done done);
    // Forgets a request that has not started yet.
    void DropWaiting() { waiting_.reset(); }
    bool Busy() const { return thread_ != nullptr; }

signals:
    // True when a conversion starts, false when the last one has been handed back.
    void BusyChanged(bool busy);

private:
    struct Request {
        Work work;
        Done done;
    };
    void Start(Request request);
    void Finished();

    QThread* thread_ = nullptr;
    Done done_;
    std::u16string result_;
    std::optional<Request> waiting_;
};
