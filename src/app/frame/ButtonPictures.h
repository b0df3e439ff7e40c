// The pictures of the control bar's buttons and the program icon, drawn in
// code on a 20 x 20 (icon: 32 x 32) grid and rendered at every size asked
// for, so that they stay sharp on a screen of device pixel ratio 2.
#pragma once

#include <QIcon>
#include <QImage>

namespace zerevuviv {

constexpr int ButtonPictureSize = 20;  // pixels at device pixel ratio 1

// The picture of the button sending `command` (English number); a null icon
// for a command that has no button.
QIcon ButtonPicture(int command);

// The program icon, images of 16 to 256 pixels.
QIcon ProgramIcon();
// One square image of the program icon, `size` pixels wide.
QImage ProgramIconImage(int size);

}  // namespace zerevuviv
