// Source: the source-file record, its lazy reader and the walk of a source
// folder. See file.h for what the package is for and its threading rules.
#pragma once

#include "source/file.h"
#include "source/filesystem.h"
#include "source/lazy_file_reader.h"
