#pragma once

// The sides a popup slides in from, as a set of bits: adLeft 1, adRight 2, adDown 4, adUp 8.
enum TvelAnimationDirectionItem : unsigned char { adLeft = 1, adRight = 2, adDown = 4, adUp = 8 };
using TvelAnimationDirection = unsigned char;
