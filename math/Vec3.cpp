/*
 * Divides a vector by its length, testing for zero first because 0/0 would give NaN.
 */
#include "math/Vec3.h"

void Normalize(Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length != 0) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    } else {
        v = {0, 0, 0};
    }
}
