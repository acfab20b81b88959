#pragma once
// The splash window of the start.

#include "framework/gui_keynav.h"

namespace lanyi {

class TfrmStart : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmStart(QWidget* parent = nullptr);
};

}  // namespace lanyi
