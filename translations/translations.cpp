// The library carries the .qm files as resources; its code is this file alone.
namespace veltrane::translations {
void embedded() {}
}  // namespace veltrane::translations
