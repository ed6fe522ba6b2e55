// Who makes the plug-in and what it is called: the texts every plug-in
// format shows, kept in one place so the formats never disagree.
#pragma once

inline constexpr char dataVendor[] = "Kelvidor";
inline constexpr char dataVendorUrl[] = "https://www.kelvidor.example";
inline constexpr char dataVendorEmail[] = "plugins@kelvidor.example";
inline constexpr char dataProductName[] = "Quorvel vibrato example";
