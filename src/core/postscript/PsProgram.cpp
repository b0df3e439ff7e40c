#include "postscript/PsProgram.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstdint>

namespace zerevuviv {

namespace {

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::uint32_t LittleEndian32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

// Operators that change only the state, never the page: a layer whose code
// holds nothing else is not put out (PGF closes its pictures and places
// node text with such code alone).
bool ChangesStateOnly(const std::string& token) {
  static const char* const state[] = {
      "save", "restore", "gsave", "grestore", "concat", "translate", "scale", "rotate", "moveto", "rmoveto",
      "lineto", "rlineto", "curveto", "rcurveto", "closepath", "newpath", "clip", "eoclip", "setlinewidth",
      "setlinecap", "setlinejoin", "setmiterlimit", "setdash", "setgray", "setrgbcolor", "setcmykcolor",
      "sethsbcolor", "TeXcolorrgb", "TeXcolorcmyk", "TeXcolorgray", "TeXcolorhsb", "a", "pgfo", "pgfc", "pgfs",
      "pgfr", "pgfw", "pgfe", "[", "]", "def", "exch", "pop", "dup", "currentpoint", "@beginspecial", "@endspecial"};
  for (const char* s : state)
    if (token == s) return true;
  char* end = nullptr;
  std::strtod(token.c_str(), &end);
  return !token.empty() && end == token.c_str() + token.size();
}

}  // namespace

bool MayPaint(const TPsFragment& fragment) {
  switch (fragment.kind) {
    case TPsSpecialKind::None:  // a colour change
      return false;
    case TPsSpecialKind::Literal:
    case TPsSpecialKind::Raw:
    case TPsSpecialKind::RawBegin:
    case TPsSpecialKind::RawEnd:
      break;
    default:
      return true;
  }
  const std::string& code = fragment.code;
  for (std::size_t at = 0; at < code.size();) {
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
    std::size_t end = at;
    if (end < code.size() && (code[end] == '[' || code[end] == ']')) {
      ++end;
    } else {
      while (end < code.size() && !std::isspace(static_cast<unsigned char>(code[end])) && code[end] != '[' &&
             code[end] != ']')
        ++end;
    }
    if (end > at && !ChangesStateOnly(code.substr(at, end - at))) return true;
    at = end;
  }
  return false;
}

std::string EpsPostScript(const std::string& file) {
  // C5 D0 D3 C6, then the PostScript section's offset and length.
  if (file.size() >= 12 && file.compare(0, 4, "\xC5\xD0\xD3\xC6") == 0) {
    const std::uint32_t start = LittleEndian32(file, 4), length = LittleEndian32(file, 8);
    if (start < file.size()) return file.substr(start, std::min<std::size_t>(length, file.size() - start));
    return std::string();
  }
  return file;
}

// The piece runs from the subfile that ends at the end line; on an error the
// rest of it is skipped and the operand and dictionary stacks are put back.
std::string TPsProgram::Piece(const std::string& tag, const std::string& code) const {
  return "(" + tag + ") ZV@run\n" + code + "\n" + marker_ + "-END\n";
}

std::string TPsProgram::Prologue(const TPsPrologueSource& source) const {
  const std::string& m = marker_;
  std::string text = "%!PS\n";
  text +=
      "userdict begin\n"
      "/ZV@report { (" + m + " ) print print ( ) print print (\\n) print flush } bind def\n"
      "/ZV@run { userdict begin /ZV@tag exch def\n"
      "  /ZV@file currentfile << /EODCount 0 /EODString (" + m + "-END) >> /SubFileDecode filter def\n"
      "  ZV@tag (s) ZV@report\n"
      "  /ZV@count count def /ZV@dicts countdictstack def end\n"
      "  userdict /ZV@file get cvx stopped {\n"
      "    userdict begin\n"
      "    (" + m + " e ) print ZV@tag print ( ) print $error /errorname get 128 string cvs print (\\n) print flush\n"
      "    $error /newerror false put\n"
      "    end\n"
      "    count userdict /ZV@count get sub dup 0 gt { { pop } repeat } { pop } ifelse\n"
      "    countdictstack userdict /ZV@dicts get sub dup 0 gt { { end } repeat } { pop } ifelse\n"
      "  } if\n"
      "  userdict /ZV@file get flushfile\n"
      "} bind def\n"
      "end\n";
  for (std::size_t i = 0; i < source.pieces.size(); ++i)
    text += Piece("h" + std::to_string(i), source.pieces[i].code);
  // The sizes are the paper's; positions come from the page matrix.
  text += Piece("start", "TeXDict begin 40258437 52099151 " + Number(source.mag * 1000) + " " + Number(source.resX) +
                             " " + Number(source.resY) + " (zerevuviv) @start end");
  return text;
}

std::string TPsProgram::PageDevice(const TPsPageGeometry& geometry) const {
  // At 72 dpi one point is one view pixel: the device is the picture exactly.
  return "<< /HWResolution [72 72] /PageSize [" + std::to_string(geometry.width) + " " +
         std::to_string(geometry.height) + "] >> setpagedevice\n";
}

std::string TPsProgram::FragmentCode(const TPsFragment& fragment, const std::string& figure) const {
  const std::string point = std::to_string(fragment.x) + " " + std::to_string(fragment.y) + " a ";
  switch (fragment.kind) {
    case TPsSpecialKind::None:  // a colour change
      return fragment.code;
    case TPsSpecialKind::File:
      return point + "@beginspecial " + fragment.code + "@setspecial\n%%BeginDocument: " + fragment.file + "\n" +
             EpsPostScript(figure) + "\n%%EndDocument\n@endspecial";
    case TPsSpecialKind::Figure:
      return point + "@beginspecial @setspecial\n" + fragment.code + "\n@endspecial";
    case TPsSpecialKind::Literal:
    case TPsSpecialKind::RawBegin:
      return point + fragment.code;
    default:
      return fragment.code;
  }
}

std::string TPsProgram::PageJob(const TPsPageJob& job) const {
  const TPsPageGeometry& g = job.geometry;
  // A font pixel is `zoom` device pixels, y downward, the DVI origin at the
  // picture's origin: the coordinates dvips' bop sets up.
  std::string text =
      "userdict /ZV@page save put\n"
      "userdict /showpage {} put userdict /copypage {} put userdict /erasepage {} put\n"
      "userdict /setpagedevice { pop } put\n"
      "TeXDict begin [" + Number(g.zoom) + " 0 0 " + Number(g.zoom) + " " + Number(g.originX) + " " +
      Number(g.originY) + "] setmatrix 0 0 moveto\n";
  text += Piece("c", ColourInForce(job.startColours));
  // Each layer goes out when the next begins: copypage keeps the graphics
  // state, erasepage leaves the page untouched for the next layer.
  int run = -1;
  bool paints = false;  // the layer being drawn may paint
  auto output = [&] {
    if (run < 0 || !paints) return;
    text += "systemdict /copypage get exec (" + marker_ + " r " + std::to_string(run) +
            " ) print currentpagedevice /PageCount get 20 string cvs print (\\n) print flush "
            "systemdict /erasepage get exec\n";
  };
  for (std::size_t i = 0; i < job.fragments.size(); ++i) {
    const std::string& figure = i < job.figures.size() ? job.figures[i] : std::string();
    const TPsFragment& fragment = job.fragments[i];
    if (fragment.kind != TPsSpecialKind::None && fragment.run != run) {
      output();
      run = fragment.run;
      paints = false;
    }
    paints = paints || MayPaint(fragment);
    if (fragment.kind == TPsSpecialKind::File && figure.empty()) continue;  // missing: named by a notice
    text += Piece("f" + std::to_string(i), FragmentCode(fragment, figure));
  }
  output();
  text +=
      "cleardictstack clear userdict /ZV@page get restore systemdict /erasepage get exec\n"
      "(" + marker_ + " done\n) print flush\n";
  return text;
}

}  // namespace zerevuviv
