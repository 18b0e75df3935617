#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <array>

namespace hyt {

// What a push button's faces show.
struct ButtonLook {
    QSize size;         // logical pixels
    qreal pixelRatio = 1;
    QString caption;    // "&" underlines the next character
    QFont font;
    bool focused = false;
};

// The four faces of a push button, one per visual state (0 normal, 1 hot,
// 2 pressed, 3 disabled), at device pixels with the pixel ratio set: the skin's
// face sliced over the whole button, the caption on one line centred in the box
// 2 pixels inside the edge (cut with an ellipsis; black, or #798A96 disabled),
// and the focus mark round that box while the button has the focus. All four
// are null for an empty size or without the skin's faces.
std::array<QImage, 4> RenderButtonFaces(const ButtonLook &look, const QImage &skinFaces);

// One fade step: mixes the face over what is shown at an opacity of alpha/255
// (255 shows the face whole, 0 changes nothing). A shown image of another size
// becomes the face.
void BlendFace(QImage &shown, const QImage &face, int alpha);

} // namespace hyt
