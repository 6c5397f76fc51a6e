// The application: the event loop, and the one place where an error escaping an event is caught.
#pragma once

#include <QApplication>

#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error that escaped an event handler; the event loop then carries on.
    void ShowException(const QString& message);

    // The program's icon, for every window that has none of its own.
    static QIcon ProgramIcon();

    // Lets tests answer the error box instead of a person.
    std::function<void(const QString&)> OnException;
};
