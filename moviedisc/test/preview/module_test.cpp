#include <gtest/gtest.h>
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"
TEST(Dummy, Builds) {}
