// Pelago, the virtual file systems: the Fs and File interfaces with ReadDir
// and the error values (fs.h), the operating system's file system (os_fs.h),
// the in-memory one (mem_map_fs.h) and the HTTP file server's view of any of
// them (http_fs.h). Include this header for all of it.
#pragma once

#include "pelago/fs.h"
#include "pelago/http_fs.h"
#include "pelago/mem_map_fs.h"
#include "pelago/os_fs.h"
