// SPDX-License-Identifier: GPL-3.0-or-later
// The part palette: four groups, one open at a time, each item a picture of
// its part beside its caption. A click places the part in a free spot; a drag
// puts it where it is dropped.
import { drawList, type PictureMap } from '../draw/canvas2d';
import type { Engine, PaletteIcon, PaletteItem } from '../engine/engine_api';

// Each pixel takes the most opaque pixel around it, so one-pixel lines survive
// a strong reduction.
function thicken(src: ImageData, radius: number): ImageData {
    const { width, height, data } = src;
    const out = new ImageData(width, height);
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            let best = -1;
            let bestAlpha = 0;
            for (let dy = -radius; dy <= radius; ++dy) {
                const yy = y + dy;
                if (yy < 0 || yy >= height) continue;
                for (let dx = -radius; dx <= radius; ++dx) {
                    const xx = x + dx;
                    if (xx < 0 || xx >= width) continue;
                    const a = data[(yy * width + xx) * 4 + 3]!;
                    if (a > bestAlpha) {
                        bestAlpha = a;
                        best = (yy * width + xx) * 4;
                    }
                }
            }
            if (best >= 0) out.data.set(data.subarray(best, best + 4), (y * width + x) * 4);
        }
    return out;
}

// The icon as the desktop makes it: the dressed part drawn whole, cropped to
// the part of its body that reads best, thickened when it shrinks a lot, then
// scaled into the square with a pixel's margin.
export function iconCanvas(icon: PaletteIcon, pictures: PictureMap): HTMLCanvasElement {
    const body = document.createElement('canvas');
    body.width = icon.width + 2;
    body.height = icon.height + 2;
    const bctx = body.getContext('2d', { willReadFrequently: true })!;
    bctx.translate(1, 1);
    drawList(bctx, icon.list, { pictures });
    const c = icon.crop;
    let cropped = bctx.getImageData(c.x + 1, c.y + 1, Math.max(1, c.w), Math.max(1, c.h));
    const inner = icon.size - 2;
    const scale = inner / Math.max(c.w, c.h, 1);
    if (scale < 0.7) cropped = thicken(cropped, scale < 0.4 ? 2 : 1);
    const crop = document.createElement('canvas');
    crop.width = cropped.width;
    crop.height = cropped.height;
    crop.getContext('2d')!.putImageData(cropped, 0, 0);
    const out = document.createElement('canvas');
    out.width = icon.size;
    out.height = icon.size;
    const ctx = out.getContext('2d')!;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    const w = Math.max(1, Math.round(crop.width * scale));
    const h = Math.max(1, Math.round(crop.height * scale));
    ctx.drawImage(crop, Math.floor((icon.size - w) / 2), Math.floor((icon.size - h) / 2), w, h);
    return out;
}

// What a palette item carries while it is dragged: its slot number.
export const paletteSlotType = 'application/x-vevuza-slot';

export class Palette {
    private readonly items = new Map<number, HTMLElement>();

    constructor(
        private readonly root: HTMLElement,
        private readonly engine: () => Engine,
        pictures: PictureMap,
        onPlace: (slot: number) => void,
    ) {
        const captions = engine().groupCaptions();
        const all = engine().paletteItems();
        const icons = new Map<number, HTMLCanvasElement | null>();
        captions.forEach((caption, g) => {
            const group = document.createElement('section');
            group.className = 'palette-group';
            group.dataset.group = String(g);
            const header = document.createElement('button');
            header.type = 'button';
            header.className = 'palette-header';
            header.textContent = caption;
            header.addEventListener('click', () => this.open(g));
            const list = document.createElement('ul');
            list.className = 'palette-items';
            for (const item of all.filter((i) => i.group === g)) {
                let icon = icons.get(item.icon);
                if (icon === undefined) {
                    const picture = engine().paletteIcon(item.icon);
                    icon = picture ? iconCanvas(picture, pictures) : null;
                    icons.set(item.icon, icon);
                }
                list.append(this.itemElement(item, icon, onPlace));
            }
            group.append(header, list);
            root.append(group);
        });
        this.open(0);
    }

    private itemElement(item: PaletteItem, icon: HTMLCanvasElement | null, onPlace: (slot: number) => void): HTMLElement {
        const li = document.createElement('li');
        li.className = 'palette-item';
        li.dataset.slot = String(item.slot);
        li.title = item.tip;
        // Dragged onto the canvas, the part lands where it is dropped.
        li.draggable = true;
        li.addEventListener('dragstart', (e) => {
            e.dataTransfer?.setData(paletteSlotType, String(item.slot));
            if (e.dataTransfer) e.dataTransfer.effectAllowed = 'copy';
        });
        const picture = document.createElement('canvas');
        picture.className = 'palette-icon';
        picture.width = icon?.width ?? 38;
        picture.height = icon?.height ?? 38;
        if (icon) picture.getContext('2d')!.drawImage(icon, 0, 0);
        const caption = document.createElement('span');
        caption.textContent = item.name;
        li.append(picture, caption);
        li.addEventListener('click', () => onPlace(item.slot));
        this.items.set(item.slot, li);
        return li;
    }

    // Opens group `g` and closes the others, as the desktop's tool box does.
    open(g: number): void {
        for (const section of this.root.querySelectorAll<HTMLElement>('.palette-group'))
            section.classList.toggle('open', section.dataset.group === String(g));
    }

    // Greys the items whose part is already on the canvas.
    refresh(): void {
        for (const item of this.engine().paletteItems()) this.items.get(item.slot)?.classList.toggle('placed', item.placed);
    }
}
