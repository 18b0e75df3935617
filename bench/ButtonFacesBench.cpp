#include "skin/ButtonFaces.h"
#include "skin/SkinBitmaps.h"

#include <QApplication>
#include <QFont>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

hyt::ButtonLook lookAt(qreal pixelRatio)
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    return {QSize(75, 25), pixelRatio, QStringLiteral("查询"), font, true};
}

// Attach, resize and focus changes: the four faces of a 75 × 25 button.
void RenderFourFaces(benchmark::State &state)
{
    const hyt::SkinBitmaps skins = hyt::BuildSkinBitmaps();
    const hyt::ButtonLook look = lookAt(qreal(state.range(0)));
    for (auto _ : state) {
        auto faces = hyt::RenderButtonFaces(look, skins.buttonFaces);
        benchmark::DoNotOptimize(faces);
    }
}
BENCHMARK(RenderFourFaces)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One 15 ms step of a fade: the target face mixed over what the button shows.
void FadeStep(benchmark::State &state)
{
    const hyt::SkinBitmaps skins = hyt::BuildSkinBitmaps();
    const auto faces = hyt::RenderButtonFaces(lookAt(qreal(state.range(0))), skins.buttonFaces);
    QImage shown = faces[0].copy();
    int alpha = 0;
    for (auto _ : state) {
        hyt::BlendFace(shown, faces[1], alpha);
        alpha = alpha >= 252 ? 3 : alpha + 3;
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(FadeStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The step with the paint that follows it: the shown image drawn into a window's backing image.
void FadeStepAndPaint(benchmark::State &state)
{
    const qreal ratio = qreal(state.range(0));
    const hyt::SkinBitmaps skins = hyt::BuildSkinBitmaps();
    const auto faces = hyt::RenderButtonFaces(lookAt(ratio), skins.buttonFaces);
    QImage shown = faces[0].copy();
    QImage backing(QSize(200, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
    backing.setDevicePixelRatio(ratio);
    int alpha = 0;
    for (auto _ : state) {
        hyt::BlendFace(shown, faces[1], alpha);
        alpha = alpha >= 252 ? 3 : alpha + 3;
        QPainter painter(&backing);
        painter.drawImage(QPoint(10, 10), shown);
    }
}
BENCHMARK(FadeStepAndPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

// Text needs a GUI application; fonts come from the offscreen platform when no display is set.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
