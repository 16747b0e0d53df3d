#pragma once

#include <functional>

// Steps shared by the commands of Maintenance.
namespace maintenance_internal {

// Runs work on a worker thread and waits for it here, letting paint and timer events through so the
// window keeps drawing itself. Input waits until the end: nothing may start while the file is closed.
// An exception of work travels on here.
void runAside(const std::function<void()>& work);

}  // namespace maintenance_internal
