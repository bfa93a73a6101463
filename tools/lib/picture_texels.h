// Where the sky's picture drawer puts the pixels of a grey picture: it maps the picture
// onto its drawn width leaving a margin of about one pixel on each side (texture
// coordinates 1 to size - 2), so the middle of pixel i lies at the share
// (i - 0.5) / (size - 3) of the drawn width from its left edge (rows alike). A picture
// meant to show a given angle across its drawn width places its content by this share,
// not by (i + 0.5) / size, or it is drawn some size / (size - 3) times too large.
#pragma once

inline double PictureTexelShare(double i, int size) { return (i - 0.5) / double(size - 3); }

// The pixel (fractional) at the middle of the drawn picture.
inline double PictureMiddleTexel(int size) { return 0.5 * (size - 2); }
