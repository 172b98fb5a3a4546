// vornlib: the site model, and (as it lands) the build and render of a site.
//
// The records here are what templates read by name: pages and list nodes
// (page.h), page lists with their orders and groupings (pages.h), pagers
// (pagination.h), menus (menus.h), taxonomies (taxonomy.h), permalink
// patterns (permalinks.h), the scratchpad (scratch.h), the site as
// templates see it (site_info.h) and the sitemap settings (sitemap.h).
//
// Ownership: every record is shared by reference count; a build cuts the
// links that can make cycles (releaseLinks) when it ends and empties the
// program-wide caches that hold pages (ResetPageCaches) before it starts.
// Threads: records are filled on the build's reading and converting tasks
// and then only read by render tasks, apart from values built once under
// run-once guards, the converted values published under each page's lock,
// the scratchpads (locked) and the pager counter (atomic). Errors come back
// as values beside results; a method that gives an error stops the template
// that called it.
#pragma once

#include "vornlib/menus.h"
#include "vornlib/page.h"
#include "vornlib/pages.h"
#include "vornlib/pagination.h"
#include "vornlib/permalinks.h"
#include "vornlib/scratch.h"
#include "vornlib/site_info.h"
#include "vornlib/sitemap.h"
#include "vornlib/taxonomy.h"
