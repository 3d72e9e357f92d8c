#include "output/dxf_faces.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv {

char* appendFixed3(char* p, double v) {
    const double x = v * 1000.0;
    const double r = std::round(x);
    // Halfway cases round as printf does (to even, on the exact value), and so do negative
    // zeros and numbers too long for the quick path: those go through printf itself.
    if (!(std::fabs(x) < 1e15) || std::fabs(std::fabs(x - std::trunc(x)) - 0.5) < 1e-6 ||
        (r == 0 && std::signbit(v))) {
        char text[400];
        const int n = std::snprintf(text, sizeof text, "%8.3f", v);
        std::memcpy(p, text, static_cast<size_t>(n));
        return p + n;
    }
    long long i = static_cast<long long>(r);
    const bool negative = i < 0;
    if (negative) i = -i;
    char digits[24];
    int n = 0;
    for (int k = 0; k < 3; ++k, i /= 10) digits[n++] = static_cast<char>('0' + i % 10);
    digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + i % 10);
        i /= 10;
    } while (i > 0);
    if (negative) digits[n++] = '-';
    for (int pad = n; pad < 8; ++pad) *p++ = ' ';
    while (n > 0) *p++ = digits[--n];
    return p;
}

void DxfFaceWriter::begin() {
    out_ << "0\nSECTION\n2\nENTITIES\n";
}

void DxfFaceWriter::triangle(const Point3& a, const Point3& b, const Point3& c) {
    char text[1024];  // twelve numbers of at most 47 characters each
    char* t = text + std::snprintf(text, 64, "0\n3DFACE\n8\n%d\n", layer_);
    const Point3* corners[4] = {&a, &b, &c, &c};
    for (int k = 0; k < 4; ++k) {
        const Point3& p = *corners[k];
        const float v[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis) {
            *t++ = static_cast<char>('1' + axis);
            *t++ = static_cast<char>('0' + k);
            *t++ = '\n';
            t = appendFixed3(t, static_cast<double>(v[axis]));
            *t++ = '\n';
        }
    }
    out_.write(text, t - text);
}

void DxfFaceWriter::end() {
    out_ << "0\nENDSEC\n0\nEOF\n";
}

}  // namespace orv
