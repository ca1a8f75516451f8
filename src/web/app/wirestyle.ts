// SPDX-License-Identifier: GPL-3.0-or-later
// The wire style dialog a double click on a wire opens, as the desktop's: three
// line forms to choose from, then 确定, 取消 or 删除. Esc is 取消, Enter 确定.
import { textButton } from './dialog';

export interface WireStyleAnswer {
    style: number; // 0 直线, 1 肘形水平, 2 肘形垂直
    remove: boolean; // 删除 was pressed
}

const captions = ['直线', '肘形水平', '肘形垂直'];

// The small drawing of each line form beside its caption, on an 11 by 11 grid.
const pictures = ['0.5,10.5 10.5,0.5', '0.5,1.5 9.5,1.5 9.5,10.5', '1.5,0.5 1.5,9.5 10.5,9.5'];

// A wire of no known style opens with the choice made last time.
let lastChoice = 0;

function picture(form: number): SVGSVGElement {
    const ns = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('width', '11');
    svg.setAttribute('height', '11');
    svg.setAttribute('viewBox', '0 0 11 11');
    svg.classList.add('wire-form');
    const line = document.createElementNS(ns, 'polyline');
    line.setAttribute('points', pictures[form] ?? '');
    line.setAttribute('fill', 'none');
    line.setAttribute('stroke', 'black');
    line.setAttribute('stroke-width', '1');
    svg.append(line);
    return svg;
}

// Asks for the wire's style, `current` checked first (-1: the last choice);
// null when the student cancels.
export function askWireStyle(current: number): Promise<WireStyleAnswer | null> {
    const dialog = document.createElement('dialog');
    dialog.className = 'question wire-style';
    const heading = document.createElement('h1');
    heading.textContent = '连接线';
    const body = document.createElement('div');
    body.className = 'wire-style-body';
    const box = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = '请选择';
    box.append(legend);
    const checked = current >= 0 && current < captions.length ? current : lastChoice;
    const radios = captions.map((caption, i) => {
        const label = document.createElement('label');
        const radio = document.createElement('input');
        radio.type = 'radio';
        radio.name = 'wire-style';
        radio.value = String(i);
        radio.checked = i === checked;
        const text = document.createElement('span');
        text.textContent = caption;
        label.append(radio, picture(i), text);
        box.append(label);
        return radio;
    });
    const column = document.createElement('div');
    column.className = 'buttons';
    body.append(box, column);
    dialog.append(heading, body);

    return new Promise((resolve) => {
        let answer: WireStyleAnswer | null = null;
        const chosen = () => Math.max(0, radios.findIndex((r) => r.checked));
        const button = (caption: string, f: () => void) => {
            const b = textButton(caption, () => {
                f();
                dialog.close();
            });
            column.append(b);
            return b;
        };
        button('确定', () => {
            lastChoice = chosen();
            answer = { style: lastChoice, remove: false };
        }).autofocus = true;
        button('取消', () => {});
        button('删除', () => (answer = { style: chosen(), remove: true }));
        // Enter on a radio button is 确定, as the dialog's default button.
        dialog.addEventListener('keydown', (e) => {
            if (e.key !== 'Enter' || !(e.target instanceof HTMLInputElement)) return;
            e.preventDefault();
            lastChoice = chosen();
            answer = { style: lastChoice, remove: false };
            dialog.close();
        });
        dialog.addEventListener('close', () => {
            dialog.remove();
            resolve(answer);
        });
        document.body.append(dialog);
        dialog.showModal();
    });
}
