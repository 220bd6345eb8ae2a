/*
 * Stores the one observer that reached() calls at each save step; null means none is called.
 */
#include "files/save_steps.h"

namespace ombrelis {

namespace detail {
SaveStepObserver saveStepObserver = nullptr;
} // namespace detail

void observeSaveSteps(SaveStepObserver observer)
{
    detail::saveStepObserver = observer;
}

} // namespace ombrelis
