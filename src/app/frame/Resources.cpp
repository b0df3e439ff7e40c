/*
 * Keeps the frame's menu and hint texts in Chinese and English and hands them out by number. A
 * menu item's command number is also the key of its hint, so menus and hints are tied together by
 * the command constants alone. Both tables are built when first asked for and then kept unchanged.
 * One hint entry serves both languages: the number passed in picks the language, and the entry is
 * looked up under the English number. The zoom steps 1:1 to 1:9 are generated, in the menu as well
 * as in the hints.
 */
#include "frame/Resources.h"

#include <map>

#include "frame/Commands.h"
#include "platform/ProgramVersion.h"

namespace zerevuviv {

namespace {

// Its command stays at the default 0, which is what IsSeparator() tests, so no real command may
// have the number 0.
const TMenuItemResource Separator{};

// The fixed zoom entries come first, then the nine generated ones. HintNumber() takes the number
// of the first item less one, so putting another item in front changes which hint the Zoom title
// shows.
std::vector<TMenuItemResource> ZoomItems() {
  std::vector<TMenuItemResource> items = {
      {CmZoomOut, "缩小(&O)\t'-', '<', '_', ','", "Zoom &Out\t'-', '<', '_', ','"},
      {CmZoomIn, "放大(&I)\t'+', '>', '=', '.'", "Zoom &In\t'+', '>', '=', '.'"},
      {CmFitToWindow, "按窗口大小缩放(&F)\t'0', Ctrl+f", "&Fit to window\t'0', Ctrl+f"},
      {CmFitWidth, "始终适合宽度(&W)\t'w'", "Fit &width always\t'w'"},
      {CmFitPage, "始终显示整页(&P)\t'f'", "Fit whole &page always\t'f'"},
      Separator,
      {CmChangeZoom, "指定缩小比例(&C)...\tCtrl+z", "&Change zoom...\tCtrl+z"},
      Separator,
  };
  // For k = 3 this gives the text "1:&3", a tab and "'3'", with the command CmZoom1 + 2. The
  // commands CmZoom1 to CmZoom9 must therefore be consecutive, and k cannot pass 9 because the
  // digit is a single character.
  for (int k = 1; k <= 9; ++k) {
    const std::string digit(1, char('0' + k));
    const std::string text = "1:&" + digit + "\t'" + digit + "'";
    // The label holds only digits and signs, so the same text serves as Chinese and as English.
    items.push_back({CmZoom1 + k - 1, text, text});
  }
  return items;
}

// The texts stand in field order, Chinese before English. Each menu must begin with a command:
// with a separator in front, HintNumber() would give -1 and the title would have no hint. The last
// value of the Help menu sets rightJustified, which the other menus leave false.
std::vector<TMenuResource> BuildMainMenu() {
  return {
      {"文件(&F)",
       "&File",
       {{CmOpen, "打开(&O)...\tCtrl+o", "&Open...\tCtrl+o"},
        {CmClose, "关闭(&C)\tCtrl+c", "&Close\tCtrl+c"},
        Separator,
        {CmPrint, "打印(&P)...\tCtrl+p", "&Print...\tCtrl+p"},
        Separator,
        {CmOptions, "设置(&T)...\tCtrl+t", "Op&tions...\tCtrl+t"},
        Separator,
        {CmTrueTypeFonts, "定义TrueType字库(&F)...\tCtrl+n", "TrueType &fonts...\tCtrl+n"},
        Separator,
        {CmQuit, "退出(&Q)\tCtrl+x", "&Quit\tCtrl+x"}}},
      {"页号(&P)",
       "&Page",
       {{CmPreviousPage, "前一页(&P)\t<PgUp>", "&Previous page\t<PgUp>"},
        {CmNextPage, "下一页(&N)\t<PgDn>", "&Next page\t<PgDn>"},
        {CmFirstPage, "第一页(&F)\tCtrl+<Home>", "&First page\tCtrl+<Home>"},
        {CmLastPage, "最后一页(&L)\tCtrl+<End>", "&Last page\tCtrl+<End>"},
        Separator,
        {CmBack, "后退(&B)\tAlt+<左箭头>", "&Back\tAlt+<Left arrow>"},
        {CmForward, "前进(&W)\tAlt+<右箭头>", "For&ward\tAlt+<Right arrow>"},
        Separator,
        {CmSelectPage, "选择页号(&S)...\tCtrl+s", "&Select page...\tCtrl+s"},
        {CmEnterPageNumber, "输入页号(&E)...\tCtrl+e", "&Enter page no....\tCtrl+e"}}},
      {"缩放(&Z)", "&Zoom", ZoomItems()},
      {"视窗(&V)",
       "&Viewport",
       {{CmViewportLeft, "左移(&L)\t<左箭头>", "&Left\t<Left arrow>"},
        {CmViewportRight, "右移(&R)\t<右箭头>", "&Right\t<Right arrow>"},
        {CmViewportUp, "上移(&U)\t<上箭头>", "&Up\t<Up arrow>"},
        {CmViewportDown, "下移(&D)\t<下箭头>", "&Down\t<Down arrow>"},
        Separator,
        {CmTopLeft, "左上角(&T)\t<Home>", "&Top-left\t<Home>"},
        {CmBottomRight, "右下角(&B)\t<End>", "&Bottom-right\t<End>"}}},
      {"编辑(&E)",
       "&Edit",
       {{CmCopy, "复制(&C)\tCtrl+Insert", "&Copy\tCtrl+Insert"},
        Separator,
        {CmFind, "查找(&F)...\t'/'", "&Find...\t'/'"},
        {CmFindNext, "查找下一处(&N)\tF3", "Find &next\tF3"},
        {CmFindPrevious, "查找上一处(&P)\tShift+F3", "Find &previous\tShift+F3"}}},
      {"帮助(&H)",
       "&Help",
       {{CmHelp, "帮助(&H)", "&Help"}, Separator, {CmAbout, "作者信息(&A)...", "&About..."}},
       true},
  };
}

// English comes first here, the reverse of the menu structures. The pointers are not owned, so
// they must point to text that lasts as long as the table, as string literals do.
struct TStringPair {
  const char* english;
  const char* chinese;
};

// The plain numbers such as 100 or 150 are the hints of menu titles, reached through HintNumber();
// the named keys are the hints of commands. A key listed twice would raise no error: the map keeps
// one entry and drops the other. CmZoom1 to CmZoom9 need no entry, since ResourceString() answers
// them before it looks here.
std::map<int, TStringPair> BuildStringTable() {
  std::map<int, TStringPair> table = {
      {100, {"Open, close, print a DVI file or setup options", "文件操作及配置"}},
      {CmOpen, {"Open a DVI file", "打开DVI文件"}},
      {CmClose, {"Close current DVI file", "关闭DVI文件"}},
      {CmPrint, {"Print the DVI file", "打印DVI文件"}},
      {CmOptions, {"Change/Save options", "修改/保存系统参数"}},
      {CmTrueTypeFonts, {"Define use of Chinese TrueType fonts", "定义中文TrueType字库"}},
      {CmQuit, {"Exit ZEREVUVIV", "退出ZEREVUVIV"}},
      {120, {"Help", "帮助"}},
      {CmHelp, {"Help text", "帮助正文"}},
      {CmAbout, {"Author information", "作者信息"}},
      {130, {"Set/change zoom factor", "改变显示时的缩小比例"}},
      {CmZoomOut, {"Zoom out", "缩小1.2倍"}},
      {CmZoomIn, {"Zoom in", "放大1.2倍"}},
      {CmFitToWindow, {"Fit to window", "缩放至窗口大小"}},
      {CmChangeZoom, {"Enter zoom factor", "指定缩小比例"}},
      {CmFitWidth, {"Keep the page width fitting the window", "随窗口大小保持页宽"}},
      {CmFitPage, {"Keep the whole page fitting the window", "随窗口大小显示整页"}},
      {150, {"Select page to view", "选择显示的页号"}},
      {CmPreviousPage, {"Goto previous page", "往前翻页"}},
      {CmNextPage, {"Goto next page", "往后翻页"}},
      {CmSelectPage, {"Page selection dialog", "选择页号"}},
      {CmEnterPageNumber, {"Enter page number", "输入页号"}},
      {CmFirstPage, {"Goto the first page", "翻到第一页"}},
      {CmLastPage, {"Goto the last page", "翻到最后一页"}},
      {CmBack, {"Go back to the place before the jump", "回到跳转前的位置"}},
      {CmForward, {"Go forward again", "再向前跳转"}},
      {160, {"Move the viewport", "移动视窗位置"}},
      {CmViewportLeft, {"Shift viewport to the left", "视窗左移"}},
      {CmViewportRight, {"Shift viewport to the right", "视窗右移"}},
      {CmViewportUp, {"Shift viewport up", "视窗上移"}},
      {CmViewportDown, {"Shift viewport down", "视窗下移"}},
      {CmTopLeft, {"Move viewport to top-left corner", "移至页面左上角"}},
      {CmBottomRight, {"Move viewport to bottom-right corner", "移至页面右下角"}},
      {170, {"Copy and find the text of the pages", "复制和查找页面上的文字"}},
      {CmCopy, {"Copy the selected text", "复制选中的文字"}},
      {CmFind, {"Find a text in the document", "在文档中查找文字"}},
      {CmFindNext, {"Find the next place of the text", "查找下一处"}},
      {CmFindPrevious, {"Find the previous place of the text", "查找上一处"}},
  };
  return table;
}

// The hints of 1:1 .. 1:9 follow one pattern.
std::string ZoomHint(int k, bool chinese) {
  // One character is enough because the caller passes only 1 to 9; k = 4 gives "Zoom=1:4" in
  // English.
  const std::string digit(1, char('0' + k));
  return chinese ? "按1:" + digit + "显示" : "Zoom=1:" + digit;
}

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what makes this one visible elsewhere.
const char* const EnglishOptionNotice = "Use cmdline option \"-e\" for English menu and messages";

const std::vector<TMenuResource>& MainMenu() {
  // Built by the first call only; later calls return the same object, so callers may keep the
  // reference while the program runs.
  static const std::vector<TMenuResource> menu = BuildMainMenu();
  return menu;
}

std::string ResourceString(int number) {
  static const std::map<int, TStringPair> table = BuildStringTable();
  // The language must be read from the number as passed, because the table knows English numbers
  // only. For example, 10100 is Chinese and finds the entry 100.
  const bool chinese = number >= ChineseOffset;
  const int english = EnglishNumber(number);
  // CmZoom3 gives k = 3 here, which again relies on consecutive zoom commands.
  if (english >= CmZoom1 && english <= CmZoom9) return ZoomHint(english - CmZoom1 + 1, chinese);
  const auto found = table.find(english);
  if (found == table.end()) return std::string();
  // The chosen literal is copied into the returned string, so the caller owns its text.
  return chinese ? found->second.chinese : found->second.english;
}

std::string ProgramTitle(bool chinese) { return ProgramNameAndVersion(chinese) + " (" + BuildDate + ")"; }

}  // namespace zerevuviv
