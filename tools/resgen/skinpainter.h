// Paints one skin bitmap (all frames of a strip side by side) from its recipe, in the palette of the skin.
#pragma once

#include "recipe.h"

#include <QImage>
#include <string>

namespace resgen
{
// False with a reason when the recipe names an unknown kind, pictogram or option value.
bool PaintBitmap(const BitmapRecipe& recipe, QImage& out, std::string& error);
} // namespace resgen
