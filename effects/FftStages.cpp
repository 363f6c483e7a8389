#include "FftStages.h"

#include "CpuFeatures.h"


namespace fftstages {

void appendStage(const float* re, const float* im, int stride, int half, std::vector<float>& wideRe,
                 std::vector<float>& wideIm)
{
    for (int j = 0; j < half; ++j) {
        wideRe.push_back(re[j * stride]);
        wideRe.push_back(re[j * stride]);
        wideIm.push_back(-im[j * stride]);
        wideIm.push_back(im[j * stride]);
    }
}

#if defined(__x86_64__)
namespace {

// With the doubled tables, q * re + swapped(q) * im is (qr wr + qi (-wi), qi wr + qr wi): the
// butterfly's products and sums, as subtracting equals adding the negated product.
TREVALIN_AVX512 void smallStages(float* z, int points, const float* re, const float* im)
{
    for (int i = 0; i < points; i += 2) {
        const __m128 p = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(z + 2 * i)));
        const __m128 q = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(z + 2 * i + 2)));
        const __m128 b = _mm_add_ps(_mm_mul_ps(q, _mm_loadu_ps(re)), _mm_mul_ps(_mm_permute_ps(q, 0xB1), _mm_loadu_ps(im)));
        _mm_store_sd(reinterpret_cast<double*>(z + 2 * i), _mm_castps_pd(_mm_add_ps(p, b)));
        _mm_store_sd(reinterpret_cast<double*>(z + 2 * i + 2), _mm_castps_pd(_mm_sub_ps(p, b)));
    }
    for (int i = 0; i < points; i += 4) {
        const __m128 p = _mm_loadu_ps(z + 2 * i);
        const __m128 q = _mm_loadu_ps(z + 2 * i + 4);
        const __m128 b = _mm_add_ps(_mm_mul_ps(q, _mm_loadu_ps(re + 2)),
                                    _mm_mul_ps(_mm_permute_ps(q, 0xB1), _mm_loadu_ps(im + 2)));
        _mm_storeu_ps(z + 2 * i, _mm_add_ps(p, b));
        _mm_storeu_ps(z + 2 * i + 4, _mm_sub_ps(p, b));
    }
    for (int i = 0; i < points; i += 8) {
        const __m256 p = _mm256_loadu_ps(z + 2 * i);
        const __m256 q = _mm256_loadu_ps(z + 2 * i + 8);
        const __m256 b = _mm256_add_ps(_mm256_mul_ps(q, _mm256_loadu_ps(re + 6)),
                                       _mm256_mul_ps(_mm256_permute_ps(q, 0xB1), _mm256_loadu_ps(im + 6)));
        _mm256_storeu_ps(z + 2 * i, _mm256_add_ps(p, b));
        _mm256_storeu_ps(z + 2 * i + 8, _mm256_sub_ps(p, b));
    }
}

TREVALIN_AVX512 void wideStages(float* z, int points, const float* re, const float* im)
{
    for (int half = 8; half < points; half <<= 1) {
        const float* wr = re + 2 * (half - 1);
        const float* wi = im + 2 * (half - 1);
        for (int i = 0; i < points; i += 2 * half) {
            float* p = z + 2 * i;
            float* q = p + 2 * half;
            for (int j = 0; j < 2 * half; j += 16) {
                const __m512 qv = _mm512_loadu_ps(q + j);
                const __m512 pv = _mm512_loadu_ps(p + j);
                const __m512 b = _mm512_add_ps(_mm512_mul_ps(qv, _mm512_loadu_ps(wr + j)),
                                               _mm512_mul_ps(_mm512_permute_ps(qv, 0xB1), _mm512_loadu_ps(wi + j)));
                _mm512_storeu_ps(p + j, _mm512_add_ps(pv, b));
                _mm512_storeu_ps(q + j, _mm512_sub_ps(pv, b));
            }
        }
    }
}

}  // namespace

void runWide(float* z, int points, const float* wideRe, const float* wideIm)
{
    smallStages(z, points, wideRe, wideIm);
    wideStages(z, points, wideRe, wideIm);
}
#else
void runWide(float*, int, const float*, const float*) {}
#endif

}  // namespace fftstages
