#pragma once
// The part pictures: vector artwork embedded as resources, parsed once on first
// use and kept for the life of the program. Painting a part never touches a file.

#include <QRectF>

class QPainter;

namespace render {

// Resource numbers as the parts name them ("BMP_00emf" is 0). Number 2 was an
// unused picture and has no artwork.
enum Picture : int {
    PicMotor = 0,
    PicPotentiometer = 1,
    PicPushButton = 3,
    PicToggleSwitch = 4,
    PicMcu = 5,
    PicVcc = 6,
    PicGnd = 7,
    PicSpeaker = 8,
    PicServoHorn = 9,
    PicMicrophone = 10,
    PicKeypad = 11,
};
constexpr int PictureCount = 12;

// Parses every picture now; later calls do nothing. Drawing loads on demand,
// so calling this is only a way to pay the cost at start-up.
void loadPictures();

// Whether the picture has artwork (false for an unknown number or number 2).
bool hasPicture(int picture);

// The picture stretched into `target` (painter coordinates).
void drawPicture(QPainter &p, int picture, const QRectF &target);

} // namespace render
