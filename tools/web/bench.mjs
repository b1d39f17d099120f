// Times the real demo in headless Chromium: the passes of ?bench=N (the demo's own work per
// pass, without the host's waits for the page) and, over a few loads of the real-time page,
// the time from the page's load to its first frame.
// Usage: node bench.mjs URL PASSES LOADS
import puppeteer from 'puppeteer-core';

const [url, passes = '1200', loads = '5'] = process.argv.slice(2);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  const page = await browser.newPage();
  await page.goto(`${url}?bench=${passes}`);
  await page.waitForFunction(() => window.quorvelt.ended, { timeout: 600000, polling: 200 });
  const report = await page.evaluate(() => window.quorvelt.report);
  console.log(`browser: ${report.passes} passes, median ${report.medianMs} ms, p99 ${report.p99Ms} ms, worst ${report.worstMs} ms, drawing on the canvas ${report.drawMeanMs} ms a pass on average`);
  await page.close();
  const firsts = [];
  for (let i = 0; i < Number(loads); ++i) {
    const load = await browser.newPage();
    await load.goto(url);
    await load.waitForFunction(() => window.quorvelt.firstFrameMs !== null, { timeout: 30000, polling: 10 });
    firsts.push(await load.evaluate(() => window.quorvelt.firstFrameMs));
    await load.close();
  }
  console.log(`load to first frame: median ${median(firsts).toFixed(0)} ms of ${firsts.map((f) => f.toFixed(0)).join(', ')}`);
} finally {
  await browser.close();
}
