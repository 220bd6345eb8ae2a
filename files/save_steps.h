#pragma once

namespace ombrelis {

// The steps of a save, in the order it takes them. A test stops a save at
// one of them, in process, to act while it waits or to kill it there.
enum class SaveStep {
    LinkOpened,       // a link on the way opened, before its owner is checked
    CopyWritten,      // the copy beside the file holds the bytes
    AttributesGiven,  // the copy has the file's mode, owner, group and attributes
    CopyFlushed,      // the copy is on the disk
    TargetLookedAt,   // the file found at first still stands there, unchanged
    Renamed,          // the copy has taken the file's place
    DirectoryFlushed, // the rename is on the disk
};

using SaveStepObserver = void (*)(SaveStep);

// Set by tests only; no observer by default, and then a step costs one test.
void observeSaveSteps(SaveStepObserver observer);

namespace detail {
extern SaveStepObserver saveStepObserver;
} // namespace detail

inline void reached(SaveStep step)
{
    if (detail::saveStepObserver)
        detail::saveStepObserver(step);
}

} // namespace ombrelis
