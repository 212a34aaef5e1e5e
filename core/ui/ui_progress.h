#pragma once
// The progress window of a long task, with an "İptal" button. The installed UI service opens it
// when it offers progress windows itself (a test's scripted service presses "İptal" where its
// script says); otherwise the program's own modal dialog shows.

#include <QString>
#include <memory>

class UiProgress {
public:
    virtual ~UiProgress() = default;
    // Shows how far the task is (0..100); false once the user has pressed "İptal". The window
    // closes when the object goes.
    virtual bool update(int percent) = 0;
};

// A UI service that opens progress windows of its own.
class ProgressUiService {
public:
    virtual ~ProgressUiService() = default;
    virtual std::unique_ptr<UiProgress> progress(const QString &title, const QString &text) = 0;
};

// Opens the progress window of a long task (`text` says what runs).
std::unique_ptr<UiProgress> OpenProgress(const QString &title, const QString &text);
