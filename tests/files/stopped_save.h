#pragma once

#include "files/save_steps.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// A save of bytes to path run by a forked child of the test, which stops at
// each of the save's steps until the test lets it go on: the test acts while
// it waits, or kills it there. Every wait is on the child's own word through
// a pipe, never on time.
class StoppedSave
{
public:
    StoppedSave(const QByteArray &bytes, const QString &path);
    ~StoppedSave();
    StoppedSave(const StoppedSave &) = delete;
    StoppedSave &operator=(const StoppedSave &) = delete;

    // Lets the save go on until it reaches step (the next step, whichever it
    // is, when none is given) and holds it there. False when it ended first.
    bool holdAt(std::optional<ombrelis::SaveStep> step = std::nullopt);
    ombrelis::SaveStep heldAt() const { return m_heldAt; }
    // Kills the child where it is held (SIGKILL), unless it has ended:
    // nothing of the save runs on.
    void kill();
    // Lets it go on to its end: its failure's message, "(no error)" when it
    // saved.
    QString finish();

private:
    void waitForTheChild();

    pid_t m_child = -1;
    int m_fromChild = -1;
    int m_toChild = -1;
    bool m_held = false;
    bool m_ended = false;
    ombrelis::SaveStep m_heldAt = ombrelis::SaveStep::CopyWritten;
    QString m_outcome;
};

const char *nameOf(ombrelis::SaveStep step);
