#include "ui/main/ConversionRunner.h"

#include <QThread>

ConversionRunner::ConversionRunner(QObject* parent) : QObject(parent) {}

ConversionRunner::~ConversionRunner() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void ConversionRunner::Run(Work work, Done done) {
    Request request{std::move(work), std::move(done)};
    if (thread_) {
        waiting_ = std::move(request);
        return;
    }
    emit BusyChanged(true);
    Start(std::move(request));
}

void ConversionRunner::Start(Request request) {
    done_ = std::move(request.done);
    thread_ = QThread::create([this, work = std::move(request.work)] { result_ = work(); });
    // Delivered on this object's thread once the worker is done.
    connect(thread_, &QThread::finished, this, &ConversionRunner::Finished);
    thread_->start();
}

void ConversionRunner::Finished() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const Done done = std::move(done_);
    const std::u16string result = std::move(result_);
    if (waiting_) {
        Request next = std::move(*waiting_);
        waiting_.reset();
        Start(std::move(next));
    }
    done(result);
    // The handler may have started the next conversion itself.
    if (!thread_)
        emit BusyChanged(false);
}
