// The wizard's window arrives with its own sources; this keeps the library well-formed.
namespace velmora::wizard_detail {
void anchor() {}
}  // namespace velmora::wizard_detail
