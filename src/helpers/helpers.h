// Helpers: the small shared functions of the content layer, one header per
// concern; include this one for all of them.
//
//   reader.h      byte readers and writers, Copy
//   general.h     free port, markup kinds, text and list utilities, reading
//                 readers, the once-per-message error log, flag names, version
//   arithmetic.h  Seq and DoArithmetic of the template functions
//   digest.h      MD5, SHA-1, Base64
//   html.h        HTML entity unescaping
//   path.h        path segments, folders, relative and pretty paths, writing
//   url.h         URL segments, sanitising, permalinks, absolute and relative
//
// Everything is safe from any thread; the only state is DistinctErrorLog(),
// which locks itself. Errors come back as Error values beside results; only
// WriteToDisk ends the process (when it cannot make a folder).
#pragma once

#include "helpers/arithmetic.h"
#include "helpers/digest.h"
#include "helpers/general.h"
#include "helpers/html.h"
#include "helpers/path.h"
#include "helpers/reader.h"
#include "helpers/url.h"
