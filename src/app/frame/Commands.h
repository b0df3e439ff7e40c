// The viewer's command numbers. Every command has an English number N; the
// Chinese menu and buttons send N + 10000, the English ones and every key N.
// The handler treats both numbers alike.
#pragma once

namespace zerevuviv {

enum TCommand : int {
  CmOpen = 101,
  CmClose = 102,
  CmPrint = 103,
  CmOptions = 104,
  CmTrueTypeFonts = 105,
  CmQuit = 106,
  CmHelp = 121,
  CmAbout = 122,
  CmZoomOut = 131,
  CmZoomIn = 132,
  CmFitToWindow = 133,
  CmChangeZoom = 134,
  CmZoom1 = 135,  // 1:k is CmZoom1 + k - 1, up to 1:9
  CmZoom9 = 143,
  CmFitWidth = 144,
  CmFitPage = 145,
  CmPreviousPage = 151,
  CmNextPage = 152,
  CmSelectPage = 153,
  CmEnterPageNumber = 154,
  CmFirstPage = 155,
  CmLastPage = 156,
  CmBack = 157,
  CmForward = 158,
  CmViewportLeft = 161,
  CmViewportRight = 162,
  CmViewportUp = 163,
  CmViewportDown = 164,
  CmTopLeft = 165,
  CmBottomRight = 166,
  CmCopy = 171,
  CmFind = 172,
  CmFindNext = 173,
  CmFindPrevious = 174,
};

constexpr int ChineseOffset = 10000;

// N for N and for N + 10000.
constexpr int EnglishNumber(int number) { return number >= ChineseOffset ? number - ChineseOffset : number; }
// The number the menus and buttons of a language send for command N.
constexpr int LanguageNumber(int command, bool chinese) { return chinese ? command + ChineseOffset : command; }

}  // namespace zerevuviv
