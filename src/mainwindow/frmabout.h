#pragma once

#include "framework/gui_keynav.h"

namespace lanyi {

// The About box.
class TfrmAbout : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

}  // namespace lanyi
