// The addresses at which the failures of opening a file are reported, one
// for each place that raises them. They are fixed (FailureSite, RunError.h):
// a report shows its address, and the same failure keeps the same address
// however the code of the host's files is laid out.
#pragma once

#include "core/RunError.h"

namespace vardelm {

// Finding the host path (HostPaths.cpp).
inline constexpr FailureSite kSiteOtherDrive{"host/HostFiles.cpp", 202};      // 68
inline constexpr FailureSite kSiteFolderOnTheWay{"host/HostFiles.cpp", 208};  // 76, or 75 when refused

// Opening it (HostFiles.cpp).
inline constexpr FailureSite kSiteClosedAfterOpening{"host/HostFiles.cpp", 316};   // its kind, lock or look refused
inline constexpr FailureSite kSiteDeviceRefused{"host/HostFiles.cpp", 358};        // a device in a mode it refuses
inline constexpr FailureSite kSiteDeviceUnavailable{"host/HostFiles.cpp", 365};    // 68
inline constexpr FailureSite kSitePipeRefused{"host/HostFiles.cpp", 381};          // a named pipe's open
inline constexpr FailureSite kSiteOpenRefused{"host/HostFiles.cpp", 466};          // a path's open
inline constexpr FailureSite kSiteOpenedAgainRefused{"host/HostFiles.cpp", 513};   // a kept path, still there
inline constexpr FailureSite kSiteOpenedAgainNotFound{"host/HostFiles.cpp", 515};  // a kept path the rules find again
inline constexpr FailureSite kSiteNoName{"host/HostFiles.cpp", 520};               // 52

}  // namespace vardelm
