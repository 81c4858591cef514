#ifndef TAVLO_PRODUCTLINKS_H
#define TAVLO_PRODUCTLINKS_H

// The colour of every link the product's own pages and widgets draw, and
// the addresses they point at (build settings).
namespace ProductLinks {

inline constexpr char LINK_COLOR[] = "#1EC974";
inline constexpr char DOCUMENTATION_URL[] = TAVLO_DOCUMENTATION_URL;
inline constexpr char TEST_FRAMEWORK_URL[] = TAVLO_TEST_FRAMEWORK_URL;
inline constexpr char MIRROR_LIST_URL[] = TAVLO_MIRROR_LIST_URL;

} // namespace ProductLinks

#endif // TAVLO_PRODUCTLINKS_H
