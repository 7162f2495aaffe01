#pragma once

#include <QIcon>
#include <QPixmap>

namespace tabulon {

// The program's own 32 x 32 picture: a small table on a sheet of paper.
QPixmap ProgramPixmap();
QIcon ProgramIcon();

}  // namespace tabulon
