// The program's icons from the resource images of each size. An icon reads only the images it is
// drawn at, when it is first drawn at them: the start builds every command's icon, and the menus and
// the larger sizes are seldom or never shown.
#include "icons.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

#include <utility>
#include <vector>

namespace {

struct CIconImage {
    int size = 0;
    QString path;
};

// Holds the images by size and hands each request to an icon made of those read so far. The image
// read for a size is the one that an icon holding all of them would choose (the smallest at least as
// large, else the largest), so the pixmaps are the same as if all had been read at once.
class CLazyIconEngine : public QIconEngine {
public:
    explicit CLazyIconEngine(std::vector<CIconImage> images) : m_images(std::move(images)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Need(size);
        return m_icon.pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Need(rect.size() * painter->device()->devicePixelRatio());
        m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Need(size);
        return m_icon.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const CIconImage& image : m_images)
                sizes << QSize(image.size, image.size);
        return sizes;
    }
    QIconEngine* clone() const override { return new CLazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("CLazyIconEngine"); }
    void virtual_hook(int id, void* data) override {
        switch (id) {
        case QIconEngine::IsNullHook:
            *static_cast<bool*>(data) = m_images.empty();
            return;
        case QIconEngine::ScaledPixmapHook: {
            auto* arg = static_cast<QIconEngine::ScaledPixmapArgument*>(data);
            Need(arg->size * arg->scale);
            arg->pixmap = m_icon.pixmap(arg->size, arg->scale, arg->mode, arg->state);
            return;
        }
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    void Need(const QSize& size) {
        const int wanted = size.isValid() ? size.width() * size.height() : 0;
        const CIconImage* best = nullptr;
        for (const CIconImage& image : m_images) {
            const int area = image.size * image.size;
            if (best == nullptr) {
                best = &image;
                continue;
            }
            const int bestArea = best->size * best->size;
            if (std::min(area, bestArea) >= wanted ? area < bestArea : area > bestArea)
                best = &image;
        }
        if (best == nullptr || m_read.contains(best->size))
            return;
        m_read << best->size;
        m_icon.addFile(best->path, QSize(best->size, best->size));
    }

    std::vector<CIconImage> m_images;
    QList<int> m_read;
    QIcon m_icon;
};

} // namespace

QIcon LoadResourceIcon(const char* name) {
    // Each window's tree asks for the same icon: it is looked up once and then shared. The table
    // lives as long as the process, so no icon outlives the application's pixmap support.
    static auto* const loaded = new QHash<QByteArray, QIcon>;
    const QByteArray key(name);
    if (const auto it = loaded->constFind(key); it != loaded->constEnd())
        return *it;
    std::vector<CIconImage> images;
    for (int size : {16, 24, 32, 48}) {
        const QString path = QStringLiteral(":/icons/png/%1-%2.png").arg(QLatin1String(name)).arg(size);
        if (QFile::exists(path))
            images.push_back({size, path});
    }
    const QIcon icon = images.empty() ? QIcon() : QIcon(new CLazyIconEngine(std::move(images)));
    loaded->insert(key, icon);
    return icon;
}
