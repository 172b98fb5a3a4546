// A small command tree for the tests, shaped like the program's own: a
// runnable root with persistent and local flags, a command with an alias, a
// group without handler, a command whose handler prints its usage, a help
// topic, a hidden and a deprecated command.
#pragma once

#include <iostream>
#include <sstream>

#include "tresk/tresk.h"

namespace vorn::tresk::testing {

struct Tree {
  Command root, server, convert, toJSON, newc, topic, secret, old;
  std::string ran;  // the command whose handler ran
  Args ran_args;
  std::string source;
  bool drafts = false, watch = false;
  int64_t port = 0;

  Tree() {
    auto record = [this](Command* c, const Args& a) {
      ran = c->CommandPath();
      ran_args = a;
    };
    root.Use = "vorn";
    root.Short = "vorn builds";
    root.Long = "  Root long text.\n\n";
    root.Run = record;
    root.PersistentFlags()->BoolVarP(&drafts, "buildDrafts", "D", false, "include drafts");
    root.PersistentFlags()->StringVarP(&source, "source", "s", "", "source folder");
    root.Flags()->BoolVarP(&watch, "watch", "w", false, "watch");

    server.Use = "server";
    server.Aliases = {"serve"};
    server.Short = "A server";
    server.Long = "Server long.";
    server.Run = record;
    server.Flags()->IntVarP(&port, "port", "p", 1313, "port");

    convert.Use = "convert";
    convert.Short = "Convert things";
    toJSON.Use = "toJSON";
    toJSON.Short = "To JSON";
    toJSON.Run = record;
    convert.AddCommand(&toJSON);

    newc.Use = "new [path]";
    newc.Short = "Create new";
    newc.Run = [record](Command* c, const Args& a) {
      record(c, a);
      if (a.empty()) (void)c->Usage();
    };

    topic.Use = "topic";
    topic.Short = "A help topic";
    secret.Use = "secret";
    secret.Short = "Hidden";
    secret.Hidden = true;
    secret.Run = record;
    old.Use = "old";
    old.Short = "Old";
    old.Deprecated = "use new";
    old.Run = record;

    root.AddCommand(&server, &convert, &newc, &topic, &secret, &old);
  }
};

// Captures standard output and standard error while alive.
struct Capture {
  std::ostringstream out, err;
  std::streambuf* saved_out;
  std::streambuf* saved_err;
  Capture() : saved_out(std::cout.rdbuf(out.rdbuf())), saved_err(std::cerr.rdbuf(err.rdbuf())) {}
  ~Capture() {
    std::cout.rdbuf(saved_out);
    std::cerr.rdbuf(saved_err);
  }
};

}  // namespace vorn::tresk::testing
