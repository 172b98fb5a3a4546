// The development server command.
#include "commands/commands.h"

namespace vorn::commands {

int64_t serverPort = 1313;
std::string serverInterface = "127.0.0.1";
bool serverWatch = true;
bool serverAppend = true;
bool disableLiveReload = false;
bool renderToDisk = false;

namespace {

void server(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* serverCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "server";
    cmd.Aliases = {"serve"};
    cmd.Short = "A high performance webserver";
    cmd.Long =
        "Vorn has its own web server, which builds your site and serves it.\n"
        "\n"
        "The server is fast but has few options. Some run it in production; the\n"
        "usual way is to use it while developing and to serve the finished site\n"
        "with a more full-featured web server.\n"
        "\n"
        "'vorn server' does not write the rendered and served content to disk:\n"
        "it keeps it in memory.\n"
        "\n"
        "By default it also watches your site's files, rebuilds the site on every\n"
        "change and reloads any open browser page with the new content.\n"
        "\n"
        "Since a site builds in a fraction of a second, your changes show nearly\n"
        "at once.";
    cmd.Run = server;
    morsk::FlagSet* f = cmd.Flags();
    f->IntVarP(&serverPort, "port", "p", 1313, "port on which the server will listen");
    f->StringVar(&serverInterface, "bind", "127.0.0.1", "interface to which the server will bind");
    f->BoolVarP(&serverWatch, "watch", "w", true,
                "watch filesystem for changes and recreate as needed");
    f->BoolVar(&serverAppend, "appendPort", true, "append port to baseurl");
    f->BoolVar(&disableLiveReload, "disableLiveReload", false,
               "watch without enabling live browser reload on rebuild");
    f->BoolVar(&renderToDisk, "renderToDisk", false,
               "render to Destination path (default is render to memory & serve from there)");
    f->BoolVar(&NoTimes, "noTimes", false, "Don't sync modification time of files");
    f->String("memstats", "", "log memory usage to this file");
    f->Int("meminterval", 100, "interval to poll memory usage (requires --memstats)");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
