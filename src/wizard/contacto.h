#pragma once
// The support contact window: how to reach the maker's support, and a link that closes it.
#include <QDialog>

namespace velmora {

struct RunContext;

namespace contacto {

class Form1 final : public QDialog {
 public:
  // Modal over `parent` and centred in it; the telephone comes from the tool's settings.
  Form1(RunContext& run, QWidget* parent);
};

}  // namespace contacto
}  // namespace velmora
