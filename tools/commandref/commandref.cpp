// Reads the public command header and writes what follows from it:
//   tread-commandref markdown HEADER OUT   the command reference (docs/commands.md)
//   tread-commandref check HEADER DOC      fails when DOC differs from what HEADER gives
//   tread-commandref calls HEADER OUT      a source calling every command with int literals and
//                                          again with double literals, so the build stops on an
//                                          overload trap or a declaration without a definition
//   tread-commandref scopes HEADER DIR     fails when a command that documents codes has a
//                                          definition under DIR that does not open its trace
//                                          scope (TA_COMMAND first), so the trace names it
// The header's format is described at its top. Anything that does not fit it is refused with
// the line number, so the reference never silently misses a command.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/error_texts.h"

namespace {

struct Param {
  std::string type, name, defaultValue;
};

struct Command {
  int line = 0;
  std::string declaration, result, name;
  std::vector<Param> params;
  std::string arguments, gives;
  std::vector<int> codes;
};

struct Section {
  std::string name;
  std::vector<std::string> notes;
  std::vector<Command> commands;
};

struct Failure {
  std::string message;
};

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw Failure{file + ":" + std::to_string(line) + ": " + what};
}

std::vector<Param> ParseParams(const std::string& text, const std::string& file, int line) {
  std::vector<Param> params;
  const std::string all = Trim(text);
  if (all.empty() || all == "void") return params;
  std::vector<std::string> parts;
  int depth = 0;
  std::string current;
  for (char c : all) {
    if (c == '(' || c == '<') ++depth;
    if (c == ')' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  static const std::regex kParam(R"(^(.*[^A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)$)");
  for (std::string part : parts) {
    Param p;
    const auto eq = part.find('=');
    if (eq != std::string::npos) {
      p.defaultValue = Trim(part.substr(eq + 1));
      part = part.substr(0, eq);
    }
    std::smatch m;
    const std::string t = Trim(part);
    if (!std::regex_match(t, m, kParam))
      Fail(file, line, "every parameter needs a type and a name: '" + t + "'");
    p.type = Trim(m[1]);
    p.name = m[2];
    params.push_back(p);
  }
  return params;
}

// "ARGUMENTS -> RESULT: EFFECT. Errors: CODES." (RESULT and EFFECT together for queries).
void ParseComment(Command& c, const std::string& text, const std::string& file, int line) {
  const auto arrow = text.find(" -> ");
  if (arrow == std::string::npos) Fail(file, line, "the comment needs 'ARGUMENTS -> RESULT'");
  c.arguments = Trim(text.substr(0, arrow));
  std::string rest = text.substr(arrow + 4);
  static const std::regex kErrors(R"(^(.*[.)])\s+Errors:\s+([0-9 ]+|none)\.$)");
  std::smatch m;
  if (!std::regex_match(rest, m, kErrors))
    Fail(file, line, "the comment must end with 'Errors: CODES.' (codes or 'none')");
  c.gives = Trim(m[1]);
  const std::string codes = m[2];
  if (codes != "none") {
    std::istringstream in(codes);
    int code = 0;
    while (in >> code) {
      if (!ErrorCodeText(code))
        Fail(file, line,
             "error " + std::to_string(code) + " has no text in engine/core/error_texts.h");
      c.codes.push_back(code);
    }
  }
  if (c.arguments.empty() || c.gives.empty()) Fail(file, line, "arguments or result missing");
  if (c.params.empty() != (c.arguments == "none"))
    Fail(file, line, "arguments are 'none' exactly when the command takes none");
}

std::vector<Section> Parse(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw Failure{"cannot read " + file};
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);

  static const std::regex kSection(R"(^// == (.+) ==$)");
  static const std::regex kDeclaration(
      R"(^([A-Za-z_][A-Za-z0-9_:]*(?: [A-Za-z_][A-Za-z0-9_:]*)*\**) ([A-Za-z_][A-Za-z0-9_]*)\((.*)\);$)");
  std::vector<Section> sections;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    const int number = static_cast<int>(i) + 1;
    std::smatch m;
    if (std::regex_match(line, m, kSection)) {
      sections.push_back(Section{m[1], {}, {}});
      continue;
    }
    if (sections.empty() || line.empty() || StartsWith(line, "#")) continue;
    Section& s = sections.back();
    const bool comment = StartsWith(line, "//");
    const std::string next = i + 1 < lines.size() ? Trim(lines[i + 1]) : "";
    const bool beforeDeclaration = !next.empty() && !StartsWith(next, "//") && !StartsWith(next, "#");
    if (comment && !beforeDeclaration) {
      if (!s.commands.empty()) Fail(file, number, "notes belong before a section's first command");
      s.notes.push_back(Trim(line.substr(2)));
      continue;
    }
    if (!comment) Fail(file, number, "a declaration needs one comment line directly above it");
    const int declLine = number + 1;
    if (!std::regex_match(next, m, kDeclaration))
      Fail(file, declLine, "not a one-line declaration 'RESULT Name(TYPE name, ...);'");
    Command c;
    c.line = declLine;
    c.declaration = next;
    c.result = m[1];
    c.name = m[2];
    c.params = ParseParams(m[3], file, declLine);
    ParseComment(c, Trim(line.substr(2)), file, number);
    s.commands.push_back(c);
    ++i;
  }
  if (sections.empty()) throw Failure{file + ": no section line '// == Name =='"};
  for (const Section& s : sections)
    if (s.commands.empty()) throw Failure{file + ": section '" + s.name + "' has no command"};
  return sections;
}

std::string Anchor(const std::string& name) {
  std::string a;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) a += static_cast<char>(std::tolower(c));
    else if (c == ' ' || c == '-') a += '-';
  }
  return a;
}

std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += "\\|";
    else out += c;
  }
  return out;
}

std::string Markdown(const std::vector<Section>& sections) {
  std::ostringstream out;
  out << "# Tread engine command reference\n\n"
         "Generated from `engine/tread.h` by `tools/commandref`; do not edit by hand. After "
         "changing the header, run `cmake --build build --target command-reference`.\n\n"
         "A game includes `engine/tread.h`, defines `void GameMain()` and links the engine. "
         "Commands never return errors: misuse records a code, which `RuntimeError()` returns "
         "and `TREAD_TRACE_ERRORS=1` prints as it happens; the command then changes nothing "
         "and a query gives its failure value. Objects are numbered by the game from 1 to "
         "22000000. A returned string stays valid until the same command runs again.\n\n";
  for (const Section& s : sections)
    out << "- [" << s.name << "](#" << Anchor(s.name) << ") (" << s.commands.size() << ")\n";
  out << "- [Error codes](#error-codes)\n";
  std::vector<int> used;
  for (const Section& s : sections) {
    out << "\n## " << s.name << "\n\n";
    // Notes: paragraphs split at an empty comment line; a line starting with '|' is a table row.
    std::string paragraph;
    bool table = false;
    auto endBlock = [&] {
      if (!paragraph.empty()) out << paragraph << "\n\n";
      if (table) out << "\n";
      paragraph.clear();
      table = false;
    };
    for (const std::string& n : s.notes) {
      if (n.empty() || (StartsWith(n, "|") != table)) endBlock();
      if (StartsWith(n, "|")) {
        out << n << "\n";
        table = true;
      } else if (!n.empty()) {
        paragraph += (paragraph.empty() ? "" : " ") + n;
      }
    }
    endBlock();
    out << "| Command | Arguments | Gives or does | Errors |\n|---|---|---|---|\n";
    for (const Command& c : s.commands) {
      std::string codes;
      for (int code : c.codes) {
        codes += (codes.empty() ? "" : " ") + std::to_string(code);
        bool seen = false;
        for (int u : used) seen = seen || u == code;
        if (!seen) used.push_back(code);
      }
      const std::string declaration = c.declaration.substr(0, c.declaration.size() - 1);
      // A command that gives nothing is described by what it does.
      const std::string gives = StartsWith(c.gives, "none: ") ? c.gives.substr(6) : c.gives;
      out << "| `" << Cell(declaration) << "` | " << Cell(c.arguments) << " | " << Cell(gives)
          << " | " << (codes.empty() ? "none" : codes) << " |\n";
    }
  }
  out << "\n## Error codes\n\nThe codes the commands above can record.\n\n"
         "| Code | Meaning |\n|---|---|\n";
  for (const ErrorText& e : kErrorTexts) {
    bool seen = false;
    for (int u : used) seen = seen || u == e.code;
    if (seen) out << "| " << e.code << " | " << e.text << " |\n";
  }
  return out.str();
}

bool IsNumber(const std::string& type) {
  static const std::regex kNumber(
      R"(^(const )?(unsigned |signed )?(int|float|double|long|long long|short|char|bool|std::u?int(8|16|32|64)_t)$)");
  return std::regex_match(type, kNumber);
}

std::string Literal(const Param& p, bool asDouble) {
  if (p.type.find('*') != std::string::npos)
    return p.type.find("char") != std::string::npos ? "\"x\"" : "nullptr";
  if (IsNumber(p.type)) return asDouble ? "1.0" : "1";
  return "{}";
}

std::string Calls(const std::vector<Section>& sections) {
  std::ostringstream out;
  out << "// Generated by tools/commandref from engine/tread.h: every command called with int\n"
         "// literals and again with double literals for its numbers. Never run; it only has to\n"
         "// compile and link.\n"
         "#include \"engine/tread.h\"\n\n"
         "void TreadSurfaceCalls();\n"
         "void TreadSurfaceCalls() {\n";
  for (const Section& s : sections) {
    for (const Command& c : s.commands) {
      bool hasNumber = false;
      for (const Param& p : c.params) hasNumber = hasNumber || IsNumber(p.type);
      for (int pass = 0; pass < (hasNumber ? 2 : 1); ++pass) {
        out << "  (void)" << c.name << "(";
        for (std::size_t i = 0; i < c.params.size(); ++i)
          out << (i ? ", " : "") << Literal(c.params[i], pass == 1);
        out << ");\n";
      }
    }
  }
  out << "}\n\nint main() { return 0; }\n";
  return out.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw Failure{"cannot write " + path};
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where a command is defined and whether its body opens the trace scope.
struct Definition {
  std::string file;
  int line = 0;
  bool scoped = false;
};

// The function definitions in the .cpp files under root, by name. A name written "Base##N" is a
// macro that makes Base2, Base3 and Base4.
std::map<std::string, std::vector<Definition>> Definitions(const std::string& root) {
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) throw Failure{"cannot read the folder " + root};
  static const std::regex kHead(
      R"(^\s*(?:[A-Za-z_][A-Za-z0-9_:<>]*[ *&]+)+([A-Za-z_][A-Za-z0-9_]*?)(##N)?\()");
  std::map<std::string, std::vector<Definition>> found;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
    if (entry.is_regular_file() && entry.path().extension() == ".cpp") files.push_back(entry.path());
  if (error) throw Failure{"cannot read the folder " + root + ": " + error.message()};
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::smatch m;
      if (!std::regex_search(lines[i], m, kHead)) continue;
      // The signature runs to the line with the body's brace; a ';' first makes it a declaration.
      std::size_t j = i;
      std::string text = lines[i];
      while (text.find('{') == std::string::npos && text.find(';') == std::string::npos &&
             j + 1 < lines.size())
        text += lines[++j];
      const auto brace = text.find('{');
      if (brace == std::string::npos || text.find(';') < brace) continue;
      std::string body = text.substr(brace + 1);
      if (Trim(body) == "" || Trim(body) == "\\") body = j + 1 < lines.size() ? lines[j + 1] : "";
      Definition d{path.string(), static_cast<int>(i) + 1,
                   StartsWith(Trim(body), "TA_COMMAND(")};
      const std::string name = m[1];
      if (m[2].matched) {
        for (const char* n : {"2", "3", "4"}) found[name + n].push_back(d);
      } else {
        found[name].push_back(d);
      }
      i = j;
    }
  }
  return found;
}

// Every command that documents codes must open its trace scope in each of its definitions.
void CheckScopes(const std::vector<Section>& sections, const std::string& root) {
  const auto found = Definitions(root);
  std::string failures;
  for (const Section& s : sections) {
    for (const Command& c : s.commands) {
      if (c.codes.empty()) continue;
      const auto at = found.find(c.name);
      if (at == found.end()) {
        failures += "no definition of " + c.name + " (documents codes) under " + root + "\n";
        continue;
      }
      for (const Definition& d : at->second)
        if (!d.scoped)
          failures += d.file + ":" + std::to_string(d.line) + ": " + c.name +
                      " documents codes but opens no trace scope (TA_COMMAND first)\n";
    }
  }
  if (!failures.empty()) throw Failure{failures.substr(0, failures.size() - 1)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tread-commandref markdown|check|calls HEADER FILE\n"
                 "       tread-commandref scopes HEADER SOURCE_DIR\n";
    return 2;
  }
  const std::string mode = argv[1], header = argv[2], file = argv[3];
  try {
    const std::vector<Section> sections = Parse(header);
    if (mode == "markdown") {
      Write(file, Markdown(sections));
    } else if (mode == "calls") {
      Write(file, Calls(sections));
    } else if (mode == "scopes") {
      CheckScopes(sections, file);
    } else if (mode == "check") {
      const std::string want = Markdown(sections), have = Read(file);
      if (want != have) {
        std::istringstream a(want), b(have);
        std::string la, lb;
        int line = 1;
        while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
        std::cerr << file << " does not match " << header << " (first difference at line "
                  << line << ").\nRegenerate it: cmake --build BUILD_DIR --target "
                  << "command-reference\n";
        return 1;
      }
    } else {
      std::cerr << "unknown mode '" << mode << "'\n";
      return 2;
    }
  } catch (const Failure& f) {
    std::cerr << f.message << "\n";
    return 1;
  }
  return 0;
}
