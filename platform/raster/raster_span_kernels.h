#pragma once
// The span kernels, written once over a vector type. raster_spans.cpp instantiates them with
// SSE2 and raster_spans_avx2.cpp with AVX2; everything is a template on Ops, so the two
// instantiations never share a symbol. Include after raster_spans.h and <immintrin.h>.
//
// Ops provides, for a vector V of kPixels 32-bit pixels: Load, Store, Set16, Set32, Set64,
// Zero, And, Or, AndNot (~a & b), Xor, AddsU8, Add16, Sub16, Mullo16, MulHiU16, Srli16<n>,
// Sub32, CmpGt32 (signed), Lo8/Hi8 (bytes to 16-bit lanes), Pack16 (back, saturating),
// AlphaToAll16 (lane 3 of each pixel to its four lanes), SwapRedBlue16 (lanes 0 and 2),
// LoadFirst/StoreFirst (the first n < kPixels pixels only; other lanes read as 0).

namespace platform::raster {

template <class Ops>
struct SpanKernelSet {
    using V = typename Ops::V;
    static constexpr std::int32_t N = Ops::kPixels;

    // floor(x / 255) for every 16-bit x.
    static V Div255(V x) { return Ops::template Srli16<7>(Ops::MulHiU16(x, Ops::Set16(0x8081))); }
    // (a·b + 127) / 255 for 8-bit a and b.
    static V Mul255(V a, V b) { return Div255(Ops::Add16(Ops::Mullo16(a, b), Ops::Set16(127))); }
    static V Inverse(V a) { return Ops::Sub16(Ops::Set16(255), a); }

    // The pixel-by-pixel gather and spread, members here so that each vector set builds its
    // own copy under its own target options. raw[i] = row[columns[i]]:
    static void FetchColumnsScalar(const std::uint32_t* row, const std::int32_t* columns, std::uint32_t* raw,
                                   std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) raw[i] = row[columns[i]];
    }
    // out[i] = texels[columns[i] − first]:
    static void ExpandScalar(const std::uint32_t* texels, const std::int32_t* columns, std::int32_t first,
                             std::uint32_t* out, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) out[i] = texels[columns[i] - first];
    }

    struct Constants {
        V diffuse;       // 16-bit lanes per pixel
        V diffuseAlpha;  // every lane the diffuse alpha
        V alphaFill;     // lane 3 = 255 for textures without alpha
        V colourLanes;   // lanes 0..2
        V keyMask;
        V keyLow;
        V keyRange;  // biased by 2^31 for the signed compare
        V ones;
    };

    static Constants Make(const SpanShader& s) {
        auto spread = [](std::uint32_t c) {
            return std::uint64_t(c & 255) | std::uint64_t((c >> 8) & 255) << 16 |
                   std::uint64_t((c >> 16) & 255) << 32 | std::uint64_t(c >> 24) << 48;
        };
        Constants k;
        k.diffuse = Ops::Set64(spread(s.diffuse));
        k.diffuseAlpha = Ops::Set16(std::uint16_t(s.diffuse >> 24));
        k.alphaFill = Ops::Set64(s.textureAlpha ? 0 : std::uint64_t(255) << 48);
        k.colourLanes = Ops::Set64(0x0000FFFFFFFFFFFFull);
        k.keyMask = Ops::Set32(s.keyMask);
        k.keyLow = Ops::Set32(s.keyLow);
        k.keyRange = Ops::Set32(s.keyRange ^ 0x80000000u);
        k.ones = Ops::Set32(0xFFFFFFFFu);
        return k;
    }

    // All ones where (t & mask) − low <= range, unsigned.
    static V Keyed(V t, const Constants& k) {
        V d = Ops::Sub32(Ops::And(t, k.keyMask), k.keyLow);
        V over = Ops::CmpGt32(Ops::Xor(d, Ops::Set32(0x80000000u)), k.keyRange);
        return Ops::AndNot(over, k.ones);
    }

    // The texture stage on 16-bit lanes: colour = texel × diffuse, and the alpha on every lane.
    template <AlphaSource A>
    static void Stage(V t, const SpanShader& s, const Constants& k, V* colour, V* alpha) {
        if (s.swapRedBlue) t = Ops::SwapRedBlue16(t);
        t = Ops::Or(t, k.alphaFill);
        const bool needProduct = !s.diffuseWhite || A == AlphaSource::kModulate;
        V product = needProduct ? Mul255(t, k.diffuse) : t;
        *colour = s.diffuseWhite ? t : product;
        if constexpr (A == AlphaSource::kDiffuse)
            *alpha = k.diffuseAlpha;
        else if constexpr (A == AlphaSource::kTexel)
            *alpha = Ops::AlphaToAll16(t);
        else
            *alpha = Ops::AlphaToAll16(product);
    }

    template <SourceFactor F, AlphaSource A>
    static V Premultiplied(V t, const SpanShader& s, const Constants& k) {
        V c, a;
        Stage<A>(t, s, k, &c, &a);
        V p;
        if constexpr (F == SourceFactor::kZero)
            p = Ops::Zero();
        else if constexpr (F == SourceFactor::kOne)
            p = c;
        else if constexpr (F == SourceFactor::kSrcAlpha)
            p = Mul255(c, a);
        else if constexpr (F == SourceFactor::kInvSrcAlpha)
            p = Mul255(c, Inverse(a));
        else if constexpr (F == SourceFactor::kSrcColor)
            p = Mul255(c, c);
        else
            p = Mul255(c, Inverse(c));
        return p;  // lane 3 is never used: the target's byte 3 is written 0
    }

    // Colour in lanes 0..2, the source weight in lane 3.
    template <AlphaSource A>
    static V Weighted(V t, const SpanShader& s, const Constants& k) {
        V c, a;
        Stage<A>(t, s, k, &c, &a);
        if (s.invertAlpha) a = Inverse(a);
        return Ops::Or(Ops::And(c, k.colourLanes), Ops::AndNot(k.colourLanes, a));
    }

    template <SourceFactor F, AlphaSource A, bool Lerp>
    static void PrepareOne(const SpanShader& s, const Constants& k, const std::uint32_t* raw,
                           std::uint32_t* source, std::uint32_t* keyed) {
        V t = Ops::Load(raw);
        V lo = Ops::Lo8(t), hi = Ops::Hi8(t);
        V p = Lerp ? Ops::Pack16(Weighted<A>(lo, s, k), Weighted<A>(hi, s, k))
                   : Ops::Pack16(Premultiplied<F, A>(lo, s, k), Premultiplied<F, A>(hi, s, k));
        if (keyed) Ops::Store(keyed, Keyed(t, k));
        Ops::Store(source, p);
    }

    template <SourceFactor F, AlphaSource A, bool Lerp>
    static void Prepare(const SpanShader& shader, const std::uint32_t* raw, std::uint32_t* source,
                        std::uint32_t* keyed, std::int32_t count) {
        const SpanShader s = shader;  // a copy: the stores below must not make the flags reload
        const Constants k = Make(s);
        for (std::int32_t i = 0; i < count; i += N) {
            PrepareOne<F, A, Lerp>(s, k, raw + i, source + i, keyed ? keyed + i : nullptr);
        }
        // The last whole vector again, where ApplySpan reads it: a load matching a store is
        // forwarded, one straddling two stores waits for them.
        if (count > N && count % N != 0) {
            const std::int32_t last = count - N;
            PrepareOne<F, A, Lerp>(s, k, raw + last, source + last, keyed ? keyed + last : nullptr);
        }
    }

    static V Mix(V s, V d) {
        V f = Ops::AlphaToAll16(s);
        V sum = Ops::Add16(Ops::Add16(Ops::Mullo16(s, f), Ops::Mullo16(d, Inverse(f))), Ops::Set16(127));
        return Div255(sum);
    }

    template <SpanFamily Family, bool Keyed>
    static V Combine(const std::uint32_t* source, const std::uint32_t* keyed, V d) {
        const V colour = Ops::Set32(0x00FFFFFFu);
        V s = Ops::Load(source), out;
        if constexpr (Family == SpanFamily::kAdd)
            out = Ops::AddsU8(d, s);
        else if constexpr (Family == SpanFamily::kCopy)
            out = s;
        else
            out = Ops::Pack16(Mix(Ops::Lo8(s), Ops::Lo8(d)), Mix(Ops::Hi8(s), Ops::Hi8(d)));
        if constexpr (!Keyed) return Ops::And(out, colour);
        V m = Ops::Load(keyed);
        return Ops::Or(Ops::And(m, d), Ops::AndNot(m, Ops::And(out, colour)));
    }

    template <SpanFamily Family, bool Keyed>
    static void ApplyAll(const std::uint32_t* source, const std::uint32_t* keyed, std::uint32_t* target,
                         std::int32_t count) {
        if (count < N) {  // loaded and stored under a mask, so that nothing past the span is touched
            V d = Ops::LoadFirst(target, count);
            Ops::StoreFirst(target, count, Combine<Family, Keyed>(source, keyed, d));
            return;
        }
        // The last vector is worked out from the untouched target first and stored last: where
        // it overlaps the one before, both hold the same values.
        const std::int32_t last = count - N;
        const V tail =
            Combine<Family, Keyed>(source + last, keyed + (Keyed ? last : 0), Ops::Load(target + last));
        for (std::int32_t i = 0; i < last; i += N) {
            Ops::Store(target + i,
                       Combine<Family, Keyed>(source + i, keyed + (Keyed ? i : 0), Ops::Load(target + i)));
        }
        Ops::Store(target + last, tail);
    }

    template <SpanFamily Family>
    static void Apply(const std::uint32_t* source, const std::uint32_t* keyed, std::uint32_t* target,
                      std::ptrdiff_t pitch, std::int32_t rows, std::int32_t count) {
        for (std::int32_t y = 0; y < rows; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(target) + y * pitch);
            if (keyed)
                ApplyAll<Family, true>(source, keyed, row, count);
            else
                ApplyAll<Family, false>(source, keyed, row, count);
        }
    }

    template <AlphaSource A>
    static PrepareSpan ChoosePrepare(const SpanShader& s) {
        if (s.family == SpanFamily::kLerp) return Prepare<SourceFactor::kOne, A, true>;
        switch (s.factor) {
            case SourceFactor::kZero:
                return Prepare<SourceFactor::kZero, A, false>;
            case SourceFactor::kOne:
                return Prepare<SourceFactor::kOne, A, false>;
            case SourceFactor::kSrcAlpha:
                return Prepare<SourceFactor::kSrcAlpha, A, false>;
            case SourceFactor::kInvSrcAlpha:
                return Prepare<SourceFactor::kInvSrcAlpha, A, false>;
            case SourceFactor::kSrcColor:
                return Prepare<SourceFactor::kSrcColor, A, false>;
            default:
                return Prepare<SourceFactor::kInvSrcColor, A, false>;
        }
    }

    static void Choose(const SpanShader& s, SpanKernels* kernels) {
        switch (s.alpha) {
            case AlphaSource::kDiffuse:
                kernels->prepare = ChoosePrepare<AlphaSource::kDiffuse>(s);
                break;
            case AlphaSource::kTexel:
                kernels->prepare = ChoosePrepare<AlphaSource::kTexel>(s);
                break;
            default:
                kernels->prepare = ChoosePrepare<AlphaSource::kModulate>(s);
                break;
        }
        switch (s.family) {
            case SpanFamily::kAdd:
                kernels->apply = Apply<SpanFamily::kAdd>;
                break;
            case SpanFamily::kCopy:
                kernels->apply = Apply<SpanFamily::kCopy>;
                break;
            default:
                kernels->apply = Apply<SpanFamily::kLerp>;
                break;
        }
    }
};

}  // namespace platform::raster
