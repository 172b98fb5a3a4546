/*
 * Checks the bash completion script that GenBashCompletion writes for a command tree. One test
 * annotates flags on the shared sample tree, generates the script once and compares whole
 * functions, their order and the script's start and end. The other uses a single bare command to
 * try the annotation forms and the errors for missing flags. Annotations and required marks have
 * to be set before the script is generated, since the checks read a string filled at that moment.
 * Function cuts one shell function out of that string for comparison.
 */
#include <gtest/gtest.h>

#include "tresk/test_tree.h"
#include "tresk/tresk.h"

namespace vorn::tresk {
namespace {

using testing::Tree;

// The text between "name()\n" and the next empty line after its "}".
std::string Function(const std::string& script, const std::string& name) {
  // The newline in front and the parentheses behind make the name match whole, so "_vorn" does not
  // find "_vorn_server()".
  size_t at = script.find("\n" + name + "()\n");
  if (at == std::string::npos) return "";
  size_t end = script.find("\n}\n", at);
  return script.substr(at + 1, end + 3 - (at + 1));
}

TEST(CompletionTest, CommandFunctions) {
  Tree t;
  t.root.PersistentFlags()->String("config", "", "config file");
  ASSERT_FALSE(
      t.root.PersistentFlags()->SetAnnotation("config", kBashCompFilenameExt, {"json", "yaml"}));
  ASSERT_FALSE(
      t.root.PersistentFlags()->SetAnnotation("source", kBashCompSubdirsInDir, {"themes"}));
  ASSERT_FALSE(t.server.MarkFlagRequired("port"));
  // The values are out of order here; the script must list a before b, and the generator sorts
  // ValidArgs itself, as the later check on that field shows.
  t.toJSON.ValidArgs = {"b", "a"};
  std::string script;
  t.root.GenBashCompletion(script);

  // The command's own --port comes before the inherited flags. Flags that take a value end in "="
  // and their short form goes to two_word_flags, while the switch -D goes to flags.
  EXPECT_EQ(Function(script, "_vorn_server"),
            "_vorn_server()\n"
            "{\n"
            "    last_command=\"vorn_server\"\n"
            "    commands=()\n"
            "\n"
            "    flags=()\n"
            "    two_word_flags=()\n"
            "    flags_with_completion=()\n"
            "    flags_completion=()\n"
            "\n"
            "    flags+=(\"--port=\")\n"
            "    two_word_flags+=(\"-p\")\n"
            "    flags+=(\"--buildDrafts\")\n"
            "    flags+=(\"-D\")\n"
            "    flags+=(\"--config=\")\n"
            "    flags_with_completion+=(\"--config\")\n"
            "    flags_completion+=(\"__handle_filename_extension_flag json|yaml\")\n"
            "    flags+=(\"--source=\")\n"
            "    flags_with_completion+=(\"--source\")\n"
            "    flags_completion+=(\"__handle_subdirs_in_dir_flag themes\")\n"
            "    two_word_flags+=(\"-s\")\n"
            "    flags_with_completion+=(\"-s\")\n"
            "    flags_completion+=(\"__handle_subdirs_in_dir_flag themes\")\n"
            "\n"
            "    must_have_one_flag=()\n"
            "    must_have_one_flag+=(\"--port=\")\n"
            "    must_have_one_flag+=(\"-p\")\n"
            "    must_have_one_noun=()\n"
            "}\n");
  EXPECT_TRUE(
      Function(script, "_vorn_convert_toJSON")
          .starts_with("_vorn_convert_toJSON()\n{\n    last_command=\"vorn_convert_toJSON\"\n"));
  EXPECT_NE(script.find("    must_have_one_noun=()\n    must_have_one_noun+=(\"a\")\n"
                        "    must_have_one_noun+=(\"b\")\n}\n"),
            std::string::npos);
  EXPECT_EQ(t.toJSON.ValidArgs, (std::vector<std::string>{"a", "b"}));

  // Children first, the root last, then the start function.
  size_t json = script.find("\n_vorn_convert_toJSON()"), convert = script.find("\n_vorn_convert()");
  size_t root = script.find("\n_vorn()"), start = script.find("\n__start_vorn()");
  EXPECT_LT(json, convert);
  EXPECT_LT(convert, root);
  EXPECT_LT(root, start);
  // Hidden, deprecated and help topics get no function and are not offered.
  EXPECT_EQ(script.find("_vorn_secret"), std::string::npos);
  EXPECT_EQ(script.find("_vorn_old"), std::string::npos);
  EXPECT_EQ(script.find("_vorn_topic"), std::string::npos);
  // The blank line that ends the list makes the match fail if a further command were offered after
  // new.
  EXPECT_NE(Function(script, "_vorn")
                .find("    commands=()\n    commands+=(\"server\")\n"
                      "    commands+=(\"convert\")\n"
                      "    commands+=(\"new\")\n\n"),
            std::string::npos);
  EXPECT_TRUE(script.starts_with("#!/bin/bash\n"));
  EXPECT_TRUE(
      script.ends_with("if [[ $(type -t compopt) = \"builtin\" ]]; then\n"
                       "    complete -F __start_vorn vorn\n"
                       "else\n"
                       "    complete -o nospace -F __start_vorn vorn\n"
                       "fi\n\n# ex: ts=4 sw=4 et filetype=sh\n"));
  EXPECT_NE(script.find("    local commands=(\"vorn\")\n"), std::string::npos);
  EXPECT_NE(script.find("flagname=${flagname%=*}"), std::string::npos);
}

TEST(CompletionTest, AnnotationForms) {
  Command c;
  c.Use = "c";
  c.Flags()->String("any", "", "");
  c.Flags()->String("dirs", "", "");
  c.Flags()->Bool("must", false, "");
  // An empty extension list leads to _filedir without a filter.
  ASSERT_FALSE(c.MarkFlagFilename("any", {}));
  // Two directories give plain "_filedir -d", whereas the single "themes" in the test above
  // selects the subdirectory handler.
  ASSERT_FALSE(c.Flags()->SetAnnotation("dirs", kBashCompSubdirsInDir, {"a", "b"}));
  ASSERT_FALSE(c.MarkFlagRequired("must"));
  EXPECT_EQ(c.MarkFlagRequired("nosuch").message(), "no such flag -nosuch");
  EXPECT_EQ(c.MarkPersistentFlagFilename("nosuch", {}).message(), "no such flag -nosuch");
  std::string script;
  c.GenBashCompletion(script);
  EXPECT_NE(script.find("    flags+=(\"--any=\")\n    flags_with_completion+=(\"--any\")\n"
                        "    flags_completion+=(\"_filedir\")\n"),
            std::string::npos);
  EXPECT_NE(script.find("    flags_completion+=(\"_filedir -d\")\n"), std::string::npos);
  // A switch is required without "=", unlike --port= in the test above.
  EXPECT_NE(script.find("    must_have_one_flag+=(\"--must\")\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn::tresk
