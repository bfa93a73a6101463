// For tests that run a modal box on the main thread while another thread works: closes
// the box (answering OK) once the work says it is done, or after a time limit, so that
// a failing test ends instead of waiting on its box for ever.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>

class ModalBoxCloser {
public:
    // Looks every 20 ms from now on until Stop().
    explicit ModalBoxCloser(const std::atomic<bool>& done, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_end(std::chrono::steady_clock::now() + limit)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &done] {
            if (done || std::chrono::steady_clock::now() > m_end)
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    box->done(QMessageBox::Ok);
        });
        m_timer.start(20);
    }
    void Stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_end;
};
