#pragma once
// The small pictures of a list's title band (选择 筛选 全部 另存 ▲ ▼ 列), drawn
// here rather than shipped as files so that they stay sharp at any scale and
// need no image plugin.

#include <QPixmap>

namespace lanyi {

enum class BandPicture { Select, Filter, ClearFilter, SaveAs, Up, Down, Columns };

// The picture at size×size logical pixels for the given device pixel ratio;
// `enabled` false gives the greyed form.
QPixmap bandPicture(BandPicture which, int size, qreal devicePixelRatio = 1.0, bool enabled = true);

}  // namespace lanyi
